/*
 * Opens an area's .DIR for reading alone on a dry run, else read/write, and reads all its records
 * into one byte block that ImageEntry indexes by record number.
 */
#include "fileops/dir_image.h"

#include "bbs/areas_data.h"
#include "dos/dos.h"

namespace fileops {

int OpenDirForRun(const bbs::AreaRecord& area, bool dry_run, bbs::DirFile& dir) {
  const std::string path = bbs::DirFilePath(area);
  return dry_run ? bbs::OpenDirFileForReading(path, dir) : bbs::OpenDirFile(path, dir);
}

std::vector<uint8_t> ReadDirImage(bbs::DirFile& dir) {
  std::vector<uint8_t> image;
  // Reading starts at record 0, so the header is the image's record 0 and the first entry is
  // record 1.
  if (int error = bbs::ReadRecordBytes(dir, 0, bbs::RecordCount(dir), image, nullptr)) {
    dos::FatalDiskError(error, dir.file.path);
  }
  return image;
}

}  // namespace fileops
