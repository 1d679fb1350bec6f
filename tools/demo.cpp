// The demo installation: a P.L.X. 2.6d BBS with its STATUS.DAT, FBOARDS.DAT, .DIR lists,
// FILES.BBS lists and the files of twenty areas, built in a host folder whose subfolder C
// becomes drive C:. Every date is counted back from dos::Today(), so one date gives one
// installation, byte for byte and modification time for modification time.
#include "tools/demo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bbs/helpers.h"
#include "bbs/records.h"
#include "dos/dos.h"
#include "tools/archive_writers.h"
#include "tools/demo_areas.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Used as the uploader of files that name none, and as the sysop in STATUS.DAT.
constexpr const char* kSysop = "Marta Kowalczyk";
constexpr const char* kBbsName = "The Lighthouse Point BBS";
// DOS paths ending in a backslash. `Host` maps them into `drive_c`; the '@' and '`' prefixes of a
// .DIR name select the DATA and MSGS folders.
constexpr const char* kMainDir = "C:\\PLX\\";
constexpr const char* kPrimaryDir = "C:\\PLX\\DATA\\";
constexpr const char* kSecondaryDir = "C:\\PLX\\MSGS\\";

// Holds the host folder that stands for drive C, the day all dates count back from, and the first
// error met. A failed write records only the first error, and later steps still run.
struct Builder {
  fs::path drive_c;
  year_month_day today;
  std::string error;

  fs::path Host(const std::string& dos_path) const {
    // Assumes the path starts with the three characters "C:\". Any other drive letter would be
    // mapped into `drive_c` as well.
    std::string rest = dos_path.substr(3);  // past "C:\"
    for (char& c : rest) {
      if (c == '\\') c = '/';
    }
    return drive_c / rest;
  }

  year_month_day DateOf(const DemoFile& f) const {
    if (f.fixed_date) {
      // The fixed date is MM/DD/YY text. Years below 80 fall in the 2000s: "01/15/05" gives
      // 2005-01-15, and "94" gives 1994.
      const std::string d = f.fixed_date;
      const int yy = std::stoi(d.substr(6, 2));
      return year_month_day{std::chrono::year(yy < 80 ? 2000 + yy : 1900 + yy),
                            std::chrono::month(std::stoi(d.substr(0, 2))),
                            std::chrono::day(std::stoi(d.substr(3, 2)))};
    }
    // Otherwise the date is `days_ago` days before `today`, so a single `today` fixes every date.
    return year_month_day{sys_days(today) - days(f.days_ago)};
  }

  static std::string DateText(const year_month_day& d) {
    char text[16];
    // For 2005-01-15 this prints "01/15/05".
    std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()), static_cast<int>(d.year()) % 100);
    return text;
  }

  // Local noon of the date, so the file shows that date in every time zone's listing.
  static void SetTime(const fs::path& path, const year_month_day& d, int hour) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(d.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(d.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(d.day()));
    tm.tm_hour = hour;
    // -1 lets `mktime` decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // Both the access time and the modification time are set.
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  bool Write(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    // An error here is not checked; the open or write below fails instead and records the error.
    fs::create_directories(path.parent_path(), ec);
    // A file left by an interrupted run may be read-only (the CD-ROM's): it is replaced.
    fs::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after `close()`, so a failed final flush also counts as a failed
    // write.
    if (!out) {
      if (error.empty()) error = "cannot write " + path.string();
      return false;
    }
    return true;
  }

  bool MakeFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec && error.empty()) error = "cannot create " + path.string() + ": " + ec.message();
    return !ec;
  }

  std::string Contents(const DemoFile& f, const year_month_day& date) const;
  void BuildArea(const DemoArea& area);
  void BuildStatus();
  void BuildFboards();
};

// Each archive holds README.TXT (900 bytes of text), FILE_ID.DIZ (the description with CR LF) and
// an .EXE of `f.size` bytes named after the file. ZIPs also get DOCS/MANUAL.TXT. Every member is
// dated the file's day at 10:30.
std::vector<ArchiveMember> MembersFor(const DemoFile& f, const year_month_day& date) {
  const uint16_t dos_date = dos::PackDosDate(static_cast<int>(date.year()),
                                             static_cast<int>(static_cast<unsigned>(date.month())),
                                             static_cast<int>(static_cast<unsigned>(date.day())));
  const uint16_t dos_time = dos::PackDosTime(10, 30, 0);
  const std::string base = bbs::PathPart(2, f.name);
  std::vector<ArchiveMember> members = {
      {"README.TXT", DemoText(std::string(f.description), 900), dos_date, dos_time},
      {"FILE_ID.DIZ", std::string(f.description) + "\r\n", dos_date, dos_time},
      {base + ".EXE", DemoBinary(f.name, static_cast<size_t>(f.size)), dos_date, dos_time},
  };
  if (bbs::PathPart(3, f.name) == ".ZIP") {
    members.push_back({"DOCS/MANUAL.TXT", DemoText(base + " manual", 1500), dos_date, dos_time});
  }
  return members;
}

// Picks the content by the part `PathPart(3)` returns, compared with dotted extensions. ARC and
// PAK share one writer, and ARJ takes the file's own name for its main header. Any unlisted
// extension gets text of `f.size` bytes.
std::string Builder::Contents(const DemoFile& f, const year_month_day& date) const {
  const std::string ext = bbs::PathPart(3, f.name);
  const size_t size = static_cast<size_t>(f.size);
  if (ext == ".ZIP") return WriteZip(MembersFor(f, date));
  if (ext == ".ARC" || ext == ".PAK") return WriteArc(MembersFor(f, date));
  if (ext == ".ZOO") return WriteZoo(MembersFor(f, date));
  if (ext == ".LZH") return WriteLzh(MembersFor(f, date));
  if (ext == ".ARJ") return WriteArj(MembersFor(f, date), f.name);
  if (ext == ".GIF") return DemoPicture();
  if (ext == ".ANS") return DemoAnsiScreen(f.description, kBbsName, f.size);
  if (ext == ".EXE" || ext == ".COM" || ext == ".MOD" || ext == ".DAT") {
    return DemoBinary(f.name, size);
  }
  return DemoText(f.description, size);
}

void Builder::BuildArea(const DemoArea& area) {
  const fs::path folder = Host(area.download_path);
  if (!MakeFolder(folder)) return;
  // The area's FILES.BBS first: it may be one of the area's listed files.
  std::string files_bbs;
  // The list ends at an entry with no name; a null `files` pointer lists nothing.
  for (const DemoFile* f = area.files; f && f->name; ++f) {
    if (!f->in_files_bbs) continue;
    std::string name = f->name;
    // Pads or cuts the name to 12 characters, so with the two spaces every description starts in
    // column 15.
    name.resize(12, ' ');
    files_bbs += name + "  " + (f->files_bbs_text ? f->files_bbs_text : f->description) + "\r\n";
  }
  // The 1Ah end mark is added only when at least one line was written, so an area with no such
  // lines keeps an empty text.
  if (!files_bbs.empty()) files_bbs += '\x1A';
  std::vector<std::array<uint8_t, bbs::kFileEntrySize>> records;
  for (const DemoFile* f = area.files; f && f->name; ++f) {
    const year_month_day date = DateOf(*f);
    const bool is_files_bbs = std::string(f->name) == "FILES.BBS";
    // A FILES.BBS entry in the area's list is given the text built above instead of generated
    // content.
    const std::string bytes = is_files_bbs ? files_bbs : Contents(*f, date);
    // Empty content is never written, and it also gives the record 0 blocks.
    if (f->on_disk && !bytes.empty()) {
      const fs::path path = folder / f->name;
      if (!Write(path, bytes)) return;
      SetTime(path, date, is_files_bbs ? 9 : 12);
    }
    if (!f->listed) continue;
    bbs::FileEntry e = bbs::BlankFileEntry();
    e.FileName = bbs::PadFileName(f->name);
    e.Description = f->description;
    e.Downloads = f->downloads;
    // Counts 128-byte blocks as size / 128 + 1: 3000 bytes gives 24.
    e.Blocks = f->on_disk && !bytes.empty() ? static_cast<uint16_t>(bytes.size() / 128 + 1) : 0;
    e.UploadedBy = f->uploader ? f->uploader : kSysop;
    e.UploadDate = DateText(date);
    e.UploadDay = bbs::DayNumberOfDate(e.UploadDate);
    e.StatusFlags = f->status_flags;
    e.FilePoints = f->points;
    records.push_back(bbs::EncodeFileEntry(e));
  }
  std::error_code ec;
  // FILES.BBS is written here only when no listed entry already put it on disk.
  if (!files_bbs.empty() && !fs::exists(folder / "FILES.BBS", ec)) {
    if (!Write(folder / "FILES.BBS", files_bbs)) return;
    SetTime(folder / "FILES.BBS", today, 9);
  }
  // kMissing writes no .DIR file. kHeaderOnly writes a header that counts 0 records, with none
  // after it.
  if (area.dir_kind == DirKind::kMissing) return;
  bbs::FileEntry header = bbs::BlankFileEntry();
  if (area.dir_kind == DirKind::kHeaderOnly) records.clear();
  // The leading blank record carries the number of records that follow in its `Blocks` field.
  header.Blocks = static_cast<uint16_t>(records.size());
  const auto header_bytes = bbs::EncodeFileEntry(header);
  std::string dir_bytes(header_bytes.begin(), header_bytes.end());
  for (const auto& r : records) dir_bytes.append(r.begin(), r.end());
  std::string dir_name = area.dir_file_name;
  fs::path dir_folder = folder;
  // The prefix is stripped from the name and only chooses the folder; a name without one goes into
  // the area's download folder.
  if (dir_name[0] == '@' || dir_name[0] == '`') {
    dir_folder = Host(dir_name[0] == '@' ? kPrimaryDir : kSecondaryDir);
    dir_name = dir_name.substr(1);
  }
  const fs::path dir_path = dir_folder / (dir_name + ".DIR");
  if (!Write(dir_path, dir_bytes)) return;
  SetTime(dir_path, today, 9);
}

void Builder::BuildStatus() {
  std::vector<uint8_t> bytes(bbs::kStatusRecordSize, 0);
  // The paths, BBS name and sysop go into an all-zero record of the fixed size.
  bbs::StatusRecord status{kSecondaryDir, kPrimaryDir, kBbsName, kSysop, "2.6d"};
  bbs::EncodeStatusRecord(status, bytes.data());
  const fs::path path = Host(std::string(kMainDir) + "STATUS.DAT");
  Write(path, std::string(bytes.begin(), bytes.end()));
  SetTime(path, today, 8);
}

void Builder::BuildFboards() {
  std::string bytes;
  // Free slots still take a record, so positions in FBOARDS.DAT follow the order of `DemoAreas()`.
  for (const DemoArea* a = DemoAreas(); a->name; ++a) {
    // Each record starts from the one decoded from zero bytes, so every field not set below keeps
    // that decoded value.
    bbs::AreaRecord r = bbs::DecodeAreaRecord(std::array<uint8_t, bbs::kAreaRecordSize>{}.data());
    if (a->free_slot) {
      // A deleted area: its length byte is 0, its old text is still there.
      r.AreaName = a->name;
      auto raw = bbs::EncodeAreaRecord(r);
      raw[0] = 0;
      bytes.append(raw.begin(), raw.end());
      continue;
    }
    r.AreaName = a->name;
    r.DirFileName = a->dir_file_name;
    r.DownloadPath = a->download_path;
    r.UploadPath = "C:\\PLX\\UPLOAD\\";
    // Flag 1 marks an area as the CD-ROM's.
    r.AreaFlags = a->cd_rom ? 1 : 0;
    const auto raw = bbs::EncodeAreaRecord(r);
    bytes.append(raw.begin(), raw.end());
  }
  const fs::path path = Host(std::string(kPrimaryDir) + "FBOARDS.DAT");
  Write(path, bytes);
  SetTime(path, today, 8);
}

}  // namespace

// Returns true without building anything when STATUS.DAT already exists; `created` then stays
// false.
bool CreateDemoInstallation(const std::string& folder, DemoInstallation& out, std::string* error) {
  std::error_code ec;
  const fs::path root = fs::absolute(folder, ec);
  Builder b;
  b.drive_c = root / "C";
  out.drive_c_host = b.drive_c.string();
  out.bbs_dir_dos = kMainDir;
  out.created = false;
  // STATUS.DAT is checked before `today` is read, so an existing installation is never rebuilt or
  // redated.
  if (fs::exists(b.Host(std::string(kMainDir) + "STATUS.DAT"), ec)) return true;

  const dos::Date t = dos::Today();
  b.today = year_month_day{std::chrono::year(t.year), std::chrono::month(t.month),
                           std::chrono::day(t.day)};
  // The DATA and MSGS folders are made up front because .DIR files with an '@' or '`' prefix are
  // written into them.
  for (const char* dir : {kMainDir, kPrimaryDir, kSecondaryDir, "C:\\PLX\\UPLOAD\\"}) {
    b.MakeFolder(b.Host(dir));
  }
  b.BuildFboards();
  for (const DemoArea* a = DemoAreas(); a->name; ++a) {
    // Free slots get an FBOARDS.DAT record but no folder and no files.
    if (!a->free_slot) b.BuildArea(*a);
  }
  // The CD-ROM's files are read-only, as on the disc.
  for (const DemoArea* a = DemoAreas(); a->name; ++a) {
    // Only the top level of each CD-ROM download folder is made read-only. `Write` removes such
    // files first, so a rebuild can replace them.
    if (!a->cd_rom) continue;
    for (const auto& entry : fs::directory_iterator(b.Host(a->download_path), ec)) {
      ::chmod(entry.path().c_str(), 0444);
    }
  }
  // STATUS.DAT is what marks a finished demo (see above), so it comes only after
  // everything else was written: an interrupted run is built again next time.
  if (b.error.empty()) b.BuildStatus();
  // Folders last: writing into them is what moves their times.
  for (auto it = fs::recursive_directory_iterator(b.drive_c, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) Builder::SetTime(it->path(), b.today, 7);
  }
  Builder::SetTime(b.drive_c, b.today, 7);
  // On error STATUS.DAT was not written, so the next call builds everything again.
  if (!b.error.empty()) {
    if (error) *error = b.error;
    return false;
  }
  out.created = true;
  return true;
}

}  // namespace tools
