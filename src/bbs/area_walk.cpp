/*
 * Runs the AreaWalk callbacks over every numbered area's .DIR list through WalkAreas. begin can
 * skip an area, records receives the entry records in pieces, and done follows every visited area,
 * even after a skip or an error.
 */
#include "bbs/area_walk.h"

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/list_image.h"

namespace bbs {

namespace {

// Reads the list's records after the header in pieces; the DOS error of a failed read.
int ReadList(WalkArea& at, DirFile& dir, const AreaWalk& walk) {
  return ForEachDirPiece(dir, 1, [&](int32_t first, const uint8_t* bytes, int32_t count) {
    if (walk.records) walk.records(at, first, bytes, count);
    // The count grows even when there is no records callback, so done always sees it.
    at.entries += count;
  });
}

}  // namespace

int ForEachAreaList(const AreaWalk& walk) {
  return WalkAreas([&](const AreaVisit& visit) {
    // Negative numbers are records that the area list does not show.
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
    // A missing file is not an error: no_list is set and the error is cleared.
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
