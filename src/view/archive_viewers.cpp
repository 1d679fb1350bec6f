// The archive content viewers' entries.
//
// PLACEHOLDER: the viewer screen (summary box, member list, Enter to extract) is still to
// be built; until then an archive chosen for viewing shows nothing and the caller's
// screen comes back.
#include "view/readers.h"

namespace view {

void ViewArcArchive(const std::string&) {}
void ViewZooArchive(const std::string&) {}
void ViewZipArchive(const std::string&) {}
void ViewLzhArchive(const std::string&) {}
void ViewArjArchive(const std::string&) {}

}  // namespace view
