// Areas worked on side by side: the batch sort of many lists spends most of its time
// waiting for the disk to take each list's flushes, which several lists can do at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/batch_report.h"

namespace app {

// Works on the areas of `reports` (each already named) in up to `workers` processes of
// this program's own (forked here, so that each has its own DOS layer), `work(k, report)`
// filling in area k's report; areas of one `group` (one list named by several areas) are
// done in order by one process. `progress(done)` is called here as reports come in. An
// area whose process ended before reporting it (killed, crashed) is failed with a general
// failure. A process that cannot be started leaves its areas to this one. A worker dies
// with this process.
void WorkInProcesses(std::vector<AreaReport>& reports, const std::vector<std::string>& group,
                     int workers, const std::function<void(size_t, AreaReport&)>& work,
                     const std::function<void(size_t)>& progress);

}  // namespace app
