#include "fileops/dir_image.h"

#include "bbs/areas_data.h"
#include "dos/dos.h"

namespace fileops {

int OpenDirForRun(const bbs::AreaRecord& area, bool dry_run, bbs::DirFile& dir) {
  const std::string path = bbs::DirFilePath(area);
  return dry_run ? bbs::OpenDirFileForReading(path, dir) : bbs::OpenDirFile(path, dir);
}

std::vector<uint8_t> ReadDirImage(bbs::DirFile& dir) {
  std::vector<uint8_t> image(static_cast<size_t>(bbs::RecordCount(dir)) * bbs::kFileEntrySize);
  dos::Seek(dir.file, 0);
  if (dos::Read(dir.file, image.data(), image.size()) != image.size()) {
    dos::FatalDiskError(dos::kReadFault, dir.file.path);
  }
  return image;
}

}  // namespace fileops
