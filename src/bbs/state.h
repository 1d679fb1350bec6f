// The run's facts. MORVEL keeps nothing between runs; what it reads at start (where it
// started, where the BBS keeps FBOARDS.DAT, the STATUS.DAT fields) and how this run treats
// missing folders are one value. app makes it and hands it down (UseRunFacts); everything
// below reads it through Facts() and none of it can change it behind app's back.
#pragma once

#include <functional>
#include <string>

namespace bbs {

struct RunFacts {
  std::string StartupDirectory;  // current directory at start, EnsureDirectory form
  std::string FboardsDirectory;  // the BBS main directory, then FBOARDS.DAT's home
  std::string SysopName;
  std::string BbsName;
  std::string BbsVersion;
  std::string PrimaryDataDir;
  std::string SecondaryDataDir;
  // EnsureDirectory creates a folder that is missing, as opening an area always has; runs
  // that must change nothing on disk (a dry run, a listing) turn this off.
  bool MakeMissingFolders = true;
};

const RunFacts& Facts();
// Hands down the facts the run now works with (start-up, a batch command, a test).
void UseRunFacts(const RunFacts& facts);
// The facts as they stand with one change: for app as it learns them one by one.
void ChangeRunFacts(const std::function<void(RunFacts& facts)>& change);

// Back to the facts of a run that has not started. Tests call it before each case.
void ResetRunState();

}  // namespace bbs
