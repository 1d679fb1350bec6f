#include "app/startup.h"

#include <filesystem>
#include <vector>

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tui/endprogram.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace app {
namespace {

// The short stop when there is no BBS to work on: a message box, a pause a key cuts
// short, and the end of the run (code 1: a run that could not start is no success).
[[noreturn]] void NoBbsFound(int x1, int x2, const std::string& message, bool error_title) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(x1, 12, x2, 14, 9, 1, 1);
  if (error_title) tui::WriteCentred(12, 11, 3, " ERROR ");
  tui::WriteCentred(13, 15, 1, message);
  tui::PauseOrKey(5000);
  tui::EndProgram(1, message);
}

// Host folders that are no disks: walking them would list kernel objects for ever.
bool IsPseudoFileSystem(const std::string& host) {
  for (const char* top : {"/proc", "/sys", "/dev"}) {
    const std::string t = top;
    if (host == t || host.rfind(t + "/", 0) == 0) return true;
  }
  return false;
}

struct Walk {
  bool found = false;
  std::string result;
  bool root_is_host_root = false;  // the drive is the host's "/": its PROC, SYS, DEV are skipped
};

std::vector<dos::SearchRec> List(const std::string& dir) {
  std::vector<dos::SearchRec> entries;
  dos::FindFiles(dir + "\\*.*", dos::kAnyFile & ~dos::kVolumeLabel, entries);
  return entries;
}

bool HoldsStatusFile(const std::vector<dos::SearchRec>& entries) {
  for (const auto& e : entries) {
    if (!(e.attr & dos::kDirectory) && e.name == "STATUS.DAT") return true;
  }
  return false;
}

// Depth first, each folder tested when it is entered and before its own subfolders. Only
// plain folders (attribute exactly 10h) are entered, never ones whose name begins with ".";
// the directory search lists no symbolic links to folders. The folder is walked from its
// own listing, so each folder is read once.
void WalkForStatusFile(Walk& walk, const std::string& dir,
                       const std::vector<dos::SearchRec>& entries, bool at_drive_root) {
  for (const auto& e : entries) {
    if (walk.found) return;
    if (e.attr != dos::kDirectory || e.name.empty() || e.name[0] == '.') continue;
    if (at_drive_root && walk.root_is_host_root &&
        (e.name == "PROC" || e.name == "SYS" || e.name == "DEV")) {
      continue;
    }
    const std::string path = (at_drive_root ? dir : dir + "\\") + e.name;
    if (path.size() > kMaxDosDirectory) continue;
    const auto inside = List(path);
    if (HoldsStatusFile(inside)) {
      walk.found = true;
      walk.result = path;
      return;
    }
    WalkForStatusFile(walk, path, inside, false);
  }
}

std::string CanonicalHost(const std::string& host) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(host, ec);
  return ec ? host : canonical.string();
}

void VersionCheck() {
  if (bbs::Facts().BbsVersion != kWrittenForVersion) {
    tui::WriteCentred(15, 11, 1, "MORVEL was written for P.L.X. BBS v2.6d");
    tui::WriteCentred(16, 11, 1,
                      "STATUS.DAT reports you run P.L.X. BBS v" + bbs::Facts().BbsVersion);
    tui::WriteCentred(18, 14, 1,
                      "Since you are running this program for a different version of P.L.X.");
    tui::WriteCentred(19, 14, 1,
                      "than this program was written for , it \"might not\" be compatible.   ");
  } else {
    tui::WriteCentred(14, 11, 1, "MORVEL was written for P.L.X. BBS v2.6d");
    tui::WriteCentred(15, 11, 1,
                      "STATUS.DAT reports you run P.L.X. BBS v" + bbs::Facts().BbsVersion);
    tui::WriteAt(17, 19, 11, 1, "MORVEL will use FBOARDS.DAT in : ");
    tui::WriteAt(50, 19, 14, 1, bbs::Facts().FboardsDirectory);
  }
  tui::WriteCentred(21, 11, 3, " Press any key ");
  tui::GetKey();
}

// True when the stored data directory holds FBOARDS.DAT. An empty entry names no
// directory (it would otherwise stand for the root of the current drive).
bool HoldsFboards(const std::string& stored) {
  return !stored.empty() && bbs::FileExists(bbs::EnsureDirectory(stored) + "FBOARDS.DAT");
}

void TakeOver(const bbs::StatusRecord& record, const std::string& stored_dir) {
  bbs::RunFacts facts = bbs::Facts();
  facts.SysopName = record.SysopName;
  facts.BbsName = record.BbsName;
  facts.BbsVersion = record.BbsVersion;
  facts.PrimaryDataDir = record.PrimaryDataDir;
  facts.SecondaryDataDir = record.SecondaryDataDir;
  // Every FBOARDS.DAT path is this directory with the name appended, so one stored
  // without its trailing backslash gets it here.
  facts.FboardsDirectory = bbs::AddBackslash(stored_dir);
  bbs::UseRunFacts(facts);
}

}  // namespace

std::optional<std::string> SearchDrivesForBbs() {
  const std::string home = dos::CurrentDirectory();
  std::vector<char> drives;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    const std::string drive_home = dos::CurrentDirectory(letter);
    if (dos::ChangeDirectory(root) != dos::kOk) continue;
    if (!drive_home.empty()) dos::ChangeDirectory(drive_home);
    dos::ChangeDirectory(home);
    drives.push_back(letter);
  }
  Walk walk;
  for (char letter : drives) {
    if (walk.found) break;
    const std::string root = std::string(1, letter) + ":\\";
    const auto host = dos::HostPath(root);
    if (!host) continue;
    const std::string canonical = CanonicalHost(*host);
    if (IsPseudoFileSystem(canonical)) continue;
    walk.root_is_host_root = canonical == "/";
    WalkForStatusFile(walk, root, List(std::string(1, letter) + ":"), true);
  }
  dos::ChangeDirectory(home);
  if (!walk.found) return std::nullopt;
  return walk.result;
}

std::string FindBbsDirectory() {
  tui::WriteCentred(11, 14, 1, "Searching ALL non-floppy disks for P.L.X. Main BBS directory.");
  const auto found = SearchDrivesForBbs();
  if (!found) NoBbsFound(5, 75, "No P.L.X. BBS files found, nothing to do", false);
  tui::WriteCentred(13, 15, 1, "Found a P.L.X. Main BBS Directory in " + *found);
  return *found + "\\";
}

int ReadStatusFile() {
  dos::File file;
  if (int error = bbs::OpenForReading(
          bbs::EnsureDirectory(bbs::Facts().FboardsDirectory) + "STATUS.DAT", file);
      error != dos::kOk) {
    return error;
  }
  // A short file reads as zeros past its end: its fields are then empty, and the version
  // warning shows that the record is not what it should be.
  std::vector<uint8_t> bytes(bbs::kStatusRecordSize, 0);
  dos::Read(file, bytes.data(), bytes.size());
  const bbs::StatusRecord record = bbs::DecodeStatusRecord(bytes.data());
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = record.SysopName; });
  if (HoldsFboards(record.PrimaryDataDir)) TakeOver(record, record.PrimaryDataDir);
  if (HoldsFboards(record.SecondaryDataDir) && record.SecondaryDataDir != record.PrimaryDataDir) {
    TakeOver(record, record.SecondaryDataDir);
  }
  dos::Close(file);
  return dos::kOk;
}

void StartUp(std::optional<std::string> argument) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(3, 6, 78, 21, 9, 1, 1);
  tui::WriteCentred(6, 11, 3, " MORVEL ");
  const std::string start = bbs::EnsureDirectory(dos::CurrentDirectory());
  bbs::ChangeRunFacts([&start](bbs::RunFacts& f) { f.StartupDirectory = start; });
  tui::WriteCentred(7, 14, 1, "The P.L.X. File Area Manager");
  const std::string main_dir = argument ? bbs::EnsureDirectory(*argument) : FindBbsDirectory();
  bbs::ChangeRunFacts([&main_dir](bbs::RunFacts& f) { f.FboardsDirectory = main_dir; });
  if (ReadStatusFile() != dos::kOk) {
    NoBbsFound(10, 70, "No P.L.X. BBS files found in " + bbs::Facts().FboardsDirectory, true);
  }
  VersionCheck();
}

}  // namespace app
