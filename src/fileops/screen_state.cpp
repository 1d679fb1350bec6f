#include "fileops/screen_state.h"

namespace fileops {

bbs::AreaRecord CurrentArea;
bbs::FileEntry WorkingRecord;

void ResetScreenState() {
  CurrentArea = bbs::AreaRecord{};
  WorkingRecord = bbs::FileEntry{};
}

}  // namespace fileops
