// The run's shared state. MORVEL keeps a few globals for the whole run and nothing
// between runs: where it started, where the BBS keeps FBOARDS.DAT, the STATUS.DAT fields,
// the area being worked on and the one working .DIR record that the detail editor, the
// file operations and the creation of missing lists share.
#pragma once

#include <string>

#include "bbs/records.h"

namespace bbs {

extern std::string StartupDirectory;  // current directory at start, EnsureDirectory form
extern std::string FboardsDirectory;  // the BBS main directory, then FBOARDS.DAT's home
extern std::string SysopName;
extern std::string BbsName;
extern std::string BbsVersion;
extern std::string PrimaryDataDir;
extern std::string SecondaryDataDir;

extern AreaRecord CurrentArea;   // the area record the loading screens read
extern FileEntry WorkingRecord;  // shared record buffer; its Blocks is what headers get

// Back to the state of a run that has not started: every text empty, blank records, an
// empty area table. Tests call it before each case.
void ResetRunState();

}  // namespace bbs
