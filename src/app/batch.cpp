#include "app/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/batch_entries.h"
#include "app/batch_report.h"
#include "app/batch_search.h"
#include "app/batch_workers.h"
#include "app/startup.h"
#include "areas/missing_dir.h"
#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "filelist/sort.h"
#include "fileops/files_bbs.h"
#include "fileops/lost_files.h"
#include "fileops/screen_state.h"

namespace app {
namespace {

// A sort of this many areas or more is done by several processes, this many of them.
constexpr size_t kAreasForWorkers = 8;
constexpr int kSortWorkers = 6;

// A disk error on a file already open stops the area it happened in, not the run.
struct AreaStop {
  int error;
  std::string file;
};

void Fail(AreaReport& report, int error, const std::string& file) {
  report.error = error;
  report.error_file = file;
  report.counts.clear();
}

// Number, name, .DIR path, entries, and what is missing: the list, any entry in it, the
// download folder, FILES.BBS. Opens nothing for writing and makes no folder.
void ListArea(const bbs::AreaRecord& area, const Options&, AreaReport& report) {
  int64_t entries = 0;
  bool unrecovered = false;
  const int error = bbs::CountEntries(area, entries, &unrecovered);
  if (error == dos::kOk) {
    if (unrecovered) report.notes.push_back("cut off by a crash, read-only: not put right");
  } else if (!bbs::MeansNoFile(error)) {
    return Fail(report, error, report.dir);
  }
  report.counts.emplace_back("entries", entries);
  if (error != dos::kOk) report.notes.push_back(".DIR file");
  if (error == dos::kOk && entries == 0) report.notes.push_back("entries");
  const std::string files_bbs = bbs::EnsureDirectory(area.DownloadPath) + "FILES.BBS";
  if (!dos::HostPath(files_bbs)) {
    report.notes.push_back("download folder");
  } else if (!bbs::FileExists(files_bbs)) {
    report.notes.push_back("FILES.BBS");
  }
}

// A missing list is reported, not made: making lists is what check --create is for.
void SortArea(const bbs::AreaRecord& area, const Options& options, AreaReport& report) {
  filelist::SortRequest request;
  request.key = options.key;
  request.descending = options.descending;
  request.dry_run = options.dry_run;
  request.create_missing = false;
  request.count_exchanges = false;
  const filelist::SortOutcome outcome = filelist::SortAreaList(area, request);
  if (outcome.error != 0) return Fail(report, outcome.error, report.dir);
  report.counts = {{"entries", outcome.entries},
                   {"moved", outcome.moved},
                   {"headers", outcome.header_fixed ? 1 : 0}};
  if (outcome.missing) report.notes.push_back("no .DIR file");
}

// The header refresh of every list, and a new list where there is none (or no entry) when
// --create says so; the screen asks instead.
void CheckArea(const bbs::AreaRecord& area, const Options& options, AreaReport& report) {
  const areas::ListCheck check = areas::CheckDirList(area, options.dry_run);
  const bool wants_new = check.WantsNewList();
  if (check.open_error != 0 && !wants_new) return Fail(report, check.open_error, report.dir);
  if (check.write_error != 0) return Fail(report, check.write_error, report.dir);
  int64_t created = 0;
  if (wants_new && options.create) {
    int error = 0;
    const areas::NewList made =
        options.dry_run ? areas::NewList::kCreated : areas::CreateNewDirList(area, &error);
    if (made == areas::NewList::kFailed) return Fail(report, error, report.dir);
    if (made == areas::NewList::kNowHoldsEntries) report.notes.push_back("now holds entries");
    created = made == areas::NewList::kCreated;
  } else if (wants_new) {
    report.notes.push_back(check.open_error != 0 ? "no .DIR file" : "no entries");
  }
  report.counts = {{"entries", bbs::EntriesOf(check.records)},
                   {"headers", check.header_fixed ? 1 : 0},
                   {"created", created}};
}

// A missing list is a note, as for the sort: there is nothing to add to, fill or write out
// (and FILES.BBS is not emptied for it); making lists is what check --create is for.
bool NoList(int error, AreaReport& report) {
  if (!bbs::MeansNoFile(error)) return false;
  report.notes.push_back("no .DIR file");
  return true;
}

// Archives whose FILE_ID.DIZ could not be read leave their entries with "."; the run goes
// on, and the sysop learns how many and why.
void NoteUnreadDescriptions(const fileops::ArchiveDescriptions& diz, AreaReport& report) {
  if (diz.NotRead() > 0) report.notes.push_back(diz.Note());
}

void LostArea(const bbs::AreaRecord& area, const Options& options, AreaReport& report) {
  const fileops::LostFilesResult result = fileops::AddLostFilesCore(area, options.dry_run);
  report.counts = {{"files", result.seen},
                   {"added", result.added},
                   {"described", result.described},
                   {"diz", result.diz.described}};
  if (result.stopped == fileops::LostFilesResult::Stop::kReading && NoList(result.error, report)) {
    report.counts = {{"files", 0}, {"added", 0}, {"described", 0}, {"diz", 0}};
    return;
  }
  if (result.stopped != fileops::LostFilesResult::Stop::kNone) {
    // Entries appended before the stop stay in the list, each whole.
    const int32_t added = result.added;
    Fail(report, result.error, report.dir);
    if (added > 0) report.notes.push_back(std::to_string(added) + " added before the error");
    return;
  }
  if (result.files_bbs_error != 0) {
    return Fail(report, result.files_bbs_error, fileops::FilesBbsPath(area));
  }
  if (result.passed_over > 0) {
    report.notes.push_back(std::to_string(result.passed_over) +
                           " names without a DOS form passed over");
  }
  NoteUnreadDescriptions(result.diz, report);
}

void ImportArea(const bbs::AreaRecord& area, const Options& options, AreaReport& report) {
  const fileops::ImportResult result = fileops::ImportFilesBbsCore(area, options.dry_run);
  report.counts = {
      {"entries", result.checked}, {"filled", result.added}, {"diz", result.diz.described}};
  NoteUnreadDescriptions(result.diz, report);
  if (result.dir_error != 0 && NoList(result.dir_error, report)) return;
  if (result.dir_error != 0) return Fail(report, result.dir_error, report.dir);
  if (result.files_bbs_error != 0) {
    return Fail(report, result.files_bbs_error, fileops::FilesBbsPath(area));
  }
  if (result.write_error != 0) Fail(report, result.write_error, report.dir);
}

void ExportArea(const bbs::AreaRecord& area, const Options& options, AreaReport& report) {
  const fileops::ExportResult result = fileops::ExportFilesBbsCore(area, options.dry_run);
  report.counts = {{"lines", result.lines}};
  if (result.cd_rom) {
    report.notes.push_back("CD-ROM area, FILES.BBS left alone");
    return;
  }
  if (result.dir_error != 0 && NoList(result.dir_error, report)) return;
  if (result.dir_error != 0) return Fail(report, result.dir_error, report.dir);
  if (result.write_error != 0) {
    Fail(report, result.write_error,
         result.path.empty() ? fileops::FilesBbsPath(area) : result.path);
  }
}

// The folder exists as a folder (a DOS path ending in a backslash).
bool FolderExists(const std::string& folder) {
  const std::string path = bbs::RemoveBackslash(folder);
  uint8_t attributes = 0;
  return dos::GetAttributes(path, &attributes) == dos::kOk && (attributes & dos::kDirectory);
}

// The area's download folder and the folder of its list are there before any work: one
// missing (a disk not mounted) fails the area by name instead of being made empty behind
// the sysop's back. Only check --create makes them, as it makes the lists it reports.
bool FoldersThere(const bbs::AreaRecord& area, const Options& options, AreaReport& report) {
  const std::string download = bbs::EnsureDirectory(area.DownloadPath);
  const std::string list = report.dir.substr(0, report.dir.rfind('\\') + 1);
  std::vector<std::string> folders = {download};
  if (list != download) folders.push_back(list);
  for (const std::string& folder : folders) {
    if (FolderExists(folder)) continue;
    if (options.command != Command::kCheck || !options.create) {
      Fail(report, dos::kPathNotFound, folder);
      return false;
    }
    const int error =
        options.dry_run ? dos::kOk : dos::MakeDirectory(folder.substr(0, folder.size() - 1));
    if (error != dos::kOk) {
      Fail(report, error, folder);
      return false;
    }
    report.notes.push_back(folder + (options.dry_run ? " would be created" : " created"));
  }
  return true;
}

struct CommandWork {
  Command command;
  void (*work)(const bbs::AreaRecord& area, const Options& options, AreaReport& report);
  bool show_dir;
  const char* notes_name;
};
constexpr CommandWork kWork[] = {
    {Command::kAreas, ListArea, true, "missing"},   {Command::kSort, SortArea, false, "notes"},
    {Command::kLost, LostArea, false, "notes"},     {Command::kImport, ImportArea, false, "notes"},
    {Command::kExport, ExportArea, false, "notes"}, {Command::kCheck, CheckArea, false, "notes"},
    {Command::kRemove, nullptr, false, "notes"},    {Command::kOffline, nullptr, false, "notes"},
    {Command::kOnline, nullptr, false, "notes"},    {Command::kMove, nullptr, false, "notes"},
    {Command::kCopy, nullptr, false, "notes"},
};

// The same rules as the start-up screen, but a BBS that cannot be found is a command-line
// error, no folder is made on the way (a mistyped --bbs stays a mistake), and with no BBS
// named and no drive mapped the host is not searched from "/": that finds whatever
// installation lies first, not necessarily the sysop's. Gives the BBS main directory.
std::string FindBbs(const Options& options, const std::optional<std::string>& bbs_dir) {
  bbs::ChangeRunFacts([](bbs::RunFacts& f) { f.MakeMissingFolders = false; });
  const std::string start = bbs::EnsureDirectory(dos::CurrentDirectory());
  bbs::ChangeRunFacts([&start](bbs::RunFacts& f) { f.StartupDirectory = start; });
  if (bbs_dir) {
    const std::string given = bbs::EnsureDirectory(*bbs_dir);
    bbs::ChangeRunFacts([&given](bbs::RunFacts& f) { f.FboardsDirectory = given; });
  } else if (!DrivesNamed(options)) {
    CommandLineError(
        "no BBS named: give its main directory with --bbs DIR or MORVEL_BBS=DIR, or map "
        "drives with --drive X=FOLDER or MORVEL_DRIVES to have them searched");
  } else {
    const auto found = SearchDrivesForBbs();
    if (!found) CommandLineError("no P.L.X. BBS found on any mapped drive (use --bbs DIR)");
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = *found + "\\"; });
  }
  const std::string main_dir = bbs::Facts().FboardsDirectory;
  if (ReadStatusFile() != dos::kOk) CommandLineError("no P.L.X. BBS files found in " + main_dir);
  if (bbs::Facts().BbsVersion != kWrittenForVersion) {
    std::cerr << "morvel: STATUS.DAT reports P.L.X. BBS v" << bbs::Facts().BbsVersion
              << "; MORVEL was written for v" << kWrittenForVersion << "\n";
  }
  return bbs::RemoveBackslash(main_dir);
}

// Area numbers as the area list shows them, each once, in the order given.
std::vector<int> ChosenAreas(const Options& options, int count) {
  std::vector<int> chosen;
  if (options.areas.empty()) {
    for (int n = 0; n < count; ++n) chosen.push_back(n);
    return chosen;
  }
  for (int n : options.areas) {
    if (n >= count) {
      CommandLineError("there is no area " + std::to_string(n) +
                       (count > 0 ? " (the areas are 0 to " + std::to_string(count - 1) + ")"
                                  : " (FBOARDS.DAT holds none)"));
    }
    if (std::find(chosen.begin(), chosen.end(), n) == chosen.end()) chosen.push_back(n);
  }
  return chosen;
}

}  // namespace

int RunBatch(const Options& options, const std::optional<std::string>& bbs_dir) {
  const std::string main_dir = FindBbs(options, bbs_dir);
  if (options.command == Command::kFind || options.command == Command::kDupes) {
    return RunSearchCommand(options, main_dir);
  }
  // Every area of the list, read in one walk: its number is its place here.
  std::vector<bbs::AreaRecord> named;
  if (int error = bbs::ForEachArea([&named](int32_t, const bbs::AreaRecord& area) {
        named.push_back(area);
      });
      error != dos::kOk) {
    FboardsUnreadable(error);
  }
  bbs::SweepAreaFolders(named);
  const int count = static_cast<int>(named.size());
  const std::vector<int> chosen = ChosenAreas(options, count);
  const bbs::AreaRecord* target = nullptr;
  if (options.to_area) {
    Options to;
    to.areas = {*options.to_area};
    target = &named[ChosenAreas(to, count).front()];
  }
  const CommandWork& work =
      *std::find_if(std::begin(kWork), std::end(kWork),
                    [&](const CommandWork& w) { return w.command == options.command; });

  BatchReport report;
  report.command = CommandName(options.command);
  report.dry_run = options.dry_run;
  report.show_dir = work.show_dir;
  report.notes_name = work.notes_name;
  report.bbs = main_dir;
  report.bbs_host = dos::HostPath(main_dir).value_or("");
  dos::SetFatalHandler([](int error, const std::string& file) { throw AreaStop{error, file}; });

  const Progress progress;
  // One area's work, its report already named.
  const auto work_on = [&](size_t i, AreaReport& area_report) {
    const bbs::AreaRecord& area = named[chosen[i]];
    fileops::CurrentArea = area;
    try {
      if (options.command != Command::kAreas && !FoldersThere(area, options, area_report)) {
        // The area is named as failed; nothing of it was touched.
      } else if (work.work) {
        work.work(area, options, area_report);
      } else {
        EntriesArea(area, target, options, area_report);
      }
    } catch (const AreaStop& stop) {
      Fail(area_report, stop.error, stop.file);
    }
  };
  report.areas.resize(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    AreaReport& area_report = report.areas[i];
    const bbs::AreaRecord& area = named[chosen[i]];
    area_report.number = chosen[i];
    area_report.name = bbs::StripColourCodes(area.AreaName);
    area_report.dir = bbs::DirFilePath(area);
  }
  if (options.command == Command::kSort && chosen.size() >= kAreasForWorkers) {
    // Each list sorted waits mostly for the disk to take its flushes; several lists at a
    // time wait together. Areas naming one list (however spelled) share a worker.
    std::vector<std::string> lists;
    for (const AreaReport& area_report : report.areas) {
      lists.push_back(dos::HostPath(area_report.dir).value_or(area_report.dir));
    }
    WorkInProcesses(report.areas, lists, kSortWorkers, work_on, [&](size_t done) {
      progress.Show(report.command.c_str(), done, chosen.size());
    });
  } else {
    for (size_t i = 0; i < chosen.size(); ++i) {
      progress.Show(report.command.c_str(), i + 1, chosen.size());
      work_on(i, report.areas[i]);
    }
  }
  progress.Clear();
  dos::SetFatalHandler(nullptr);

  if (options.json) {
    WriteJson(report, std::cout);
  } else {
    WritePlain(report, std::cout);
  }
  std::cout.flush();
  return report.Failed() > 0 || EntriesIncomplete(report) ? 1 : 0;
}

}  // namespace app
