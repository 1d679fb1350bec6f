// The run's shared state. MORVEL keeps a few globals for the whole run and nothing
// between runs: where it started, where the BBS keeps FBOARDS.DAT, the STATUS.DAT fields.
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

// EnsureDirectory creates a folder that is missing, as opening an area always has; runs
// that must change nothing on disk (a dry run, a listing) turn this off.
extern bool MakeMissingFolders;


// Back to the state of a run that has not started: every text empty. Tests call it before each case.
void ResetRunState();

}  // namespace bbs
