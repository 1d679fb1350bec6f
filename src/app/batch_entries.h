// The batch commands on named entries of one area: remove, offline, online, move and copy,
// over the same cores as the F3 to F6 screens.
#pragma once

#include "app/batch_report.h"
#include "app/options.h"
#include "bbs/records.h"

namespace app {

// Runs the command on the entries of `area` whose names match options.names (`target`:
// the area move and copy put them in). Counts go into `report`; a NAME that matches no
// entry is counted as "unmatched" and named in a note, and the others are still done.
void EntriesArea(const bbs::AreaRecord& area, const bbs::AreaRecord* target, const Options& options,
                 AreaReport& report);

// True when the report holds work left undone apart from whole areas (a name that matched
// nothing, an entry that failed): the run's exit code is then 1.
bool EntriesIncomplete(const BatchReport& report);

}  // namespace app
