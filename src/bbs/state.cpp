#include "bbs/state.h"

#include "bbs/areas_data.h"

namespace bbs {

std::string StartupDirectory;
std::string FboardsDirectory;
std::string SysopName;
std::string BbsName;
std::string BbsVersion;
std::string PrimaryDataDir;
std::string SecondaryDataDir;

bool MakeMissingFolders = true;


void ResetRunState() {
  for (std::string* s : {&StartupDirectory, &FboardsDirectory, &SysopName, &BbsName, &BbsVersion,
                         &PrimaryDataDir, &SecondaryDataDir}) {
    s->clear();
  }
  MakeMissingFolders = true;
}

}  // namespace bbs
