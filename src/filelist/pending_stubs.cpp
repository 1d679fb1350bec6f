// Stand-ins until the sort, detail editor and missing-.DIR screens land; the branch that
// builds them deletes this file.
#include "areas/missing_dir.h"
#include "filelist/detail.h"
#include "filelist/sort.h"

namespace filelist {
void SortOneArea(const app::AreaRef&) {}
void SortAllAreas() {}
void EditFileRecord(const std::string&, int32_t) {}
}  // namespace filelist

namespace areas {
void CreateMissingDirFiles() {}
}  // namespace areas
