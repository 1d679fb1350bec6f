/*
 * Defines the program-wide strings and the current area, entry and file path that the rest of the
 * program reads and sets.
 */
#include "app/globals.h"

namespace app {

std::string StartupDirectory;
std::string FboardsDirectory;
std::string SysopName;
std::string BbsName;
std::string BbsVersion;
std::string PrimaryDataDir;
std::string SecondaryDataDir;

AreaRecord CurrentArea;
FileEntry WorkingRecord;
std::string CurrentFilePath;

}  // namespace app
