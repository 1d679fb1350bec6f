#include "bbs/area_walk.h"

#include <vector>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/list_image.h"

namespace bbs {

namespace {

// Records read at a time: large reads keep a walk over thousands of lists near the speed
// of the disk.
constexpr size_t kChunkRecords = 2048;

// Reads the list's records after the header in pieces; the DOS error of a failed read.
int ReadList(WalkArea& at, DirFile& dir, const AreaWalk& walk) {
  std::vector<uint8_t> buffer(kChunkRecords * kFileEntrySize);
  size_t carried = 0;  // bytes of a record not yet whole at the end of the last read
  bool header = true;
  for (;;) {
    size_t got = 0;
    if (int error = dos::TryRead(dir.file, buffer.data() + carried, buffer.size() - carried, &got);
        error != dos::kOk) {
      return error;
    }
    const size_t have = carried + got;
    const uint8_t* whole = buffer.data();
    size_t records = have / kFileEntrySize;
    if (header && records > 0) {
      whole += kFileEntrySize;
      --records;
      header = false;
    }
    if (records > 0 && walk.records) {
      walk.records(at, at.entries + 1, whole, static_cast<int32_t>(records));
    }
    at.entries += static_cast<int32_t>(records);
    const size_t used = (whole - buffer.data()) + records * kFileEntrySize;
    carried = have - used;
    if (got == 0) return dos::kOk;
    std::copy(buffer.begin() + used, buffer.begin() + have, buffer.begin());
  }
}

}  // namespace

int ForEachAreaList(const AreaWalk& walk) {
  return WalkAreas([&](const AreaVisit& visit) {
    if (visit.number < 0) return;
    WalkArea at;
    at.number = visit.number;
    at.record = visit.record;
    at.area = visit.area;
    at.dir_path = DirFilePath(visit.area);
    if (walk.begin && !walk.begin(at)) {
      if (walk.done) walk.done(at);
      return;
    }
    DirFile dir;
    at.error = OpenDirFileForReading(at.dir_path, dir);
    if (MeansNoFile(at.error)) {
      at.no_list = true;
      at.error = dos::kOk;
    } else if (at.error == dos::kOk) {
      at.error = ReadList(at, dir, walk);
      CloseDirFile(dir);
    }
    if (walk.done) walk.done(at);
  });
}

}  // namespace bbs
