// The batch commands: the file-area upkeep of the screens, run from a shell or the nightly
// event without drawing, waiting for a key or asking.
#pragma once

#include <optional>
#include <string>

#include "app/options.h"

namespace app {

// Finds the BBS as the screens do (bbs_dir: the BBS main directory as a DOS path, when
// one was given), runs the command over its areas and prints the report. Returns the exit
// code: 0 all done, 1 some area could not be done, 2 no BBS or an unknown area.
int RunBatch(const Options& options, const std::optional<std::string>& bbs_dir);

}  // namespace app
