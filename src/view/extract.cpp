// Extraction of one archive member into MRVIEW, its view, and its deletion.
//
// The member's name comes from the archive, which comes from anyone who uploaded it: it
// reaches an archiver only when it is a plain 8.3 name (no folder, drive or ".."), and
// only a regular file directly inside MRVIEW is viewed or deleted afterwards.
#include "view/extract.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/readers.h"
#include "view/screen_parts.h"
#include "view/view.h"

namespace view {
namespace {

// Visits of ViewArchiveMember in progress: a member archive opens a viewer of its own,
// whose members are extracted into the same MRVIEW.
int visit_depth = 0;
// What MRVIEW held before the outermost visit began: never ours to delete.
std::set<std::string> files_before;

// The four lines for ZOO and PAK archives.
constexpr std::string_view kNoticeLines[] = {
    "Only \"ARC\", \"ARJ\", \"LZH\" and \"ZIP\" files support extracting one file",
    "to a specified directory.  \"PAK\" & \"ZOO\" files only extract to the",
    "same directory as the main file and are not supported by MORVEL ",
    "because of their lack of this feature.",
};

void Background() {
  tui::ClearWorkArea();
  tui::DrawBackgroundPattern();
}

constexpr Colours kScratchBox{15, 3};  // the extraction's boxes and what they leave
constexpr Colours kScratchText{14, 3};
constexpr Colours kDeleteNotice{11, 3};  // a member that cannot be deleted
constexpr Colours kNoticeBox{9, 1};      // the archives that cannot extract one member
constexpr Colours kNoticeText{15, 1};
// The boxes of one message line: from column 5 (7 for "successfully extracted") to 75,
// over rows 12 to 14, the text on row 13.
constexpr int kBoxLeft = 5, kWideBoxLeft = 7, kBoxRight = 75;
constexpr int kBoxTop = 12, kBoxBottom = 14, kTextRow = 13;

void ClearRows(int top, int bottom, Colours c) {
  tui::ClearRect(1, top, tui::kColumns, bottom, c.fg, c.bg);
}

// A message in a filled box over rows 12 to 14, on row 13.
void BoxedMessage(int left, Colours box, Colours text, const std::string& message) {
  tui::DrawFilledBox(left, kBoxTop, kBoxRight, kBoxBottom, box.fg, box.bg, 1);
  tui::WriteCentred(kTextRow, text.fg, text.bg, message);
}

// How Enter on a member of this archive is answered, by the extension of its name.
ArchiveKind KindOfArchive(const std::string& archive_path) {
  return ArchiveKindOf(tui::UpperCaseText(archive_path));
}

bool CanExtractFrom(const ArchiveKind& kind) {
  return kind.suffix != nullptr && kind.suffix->extraction == MemberExtraction::kArchiver;
}

// A member that is itself an archive goes to its family's viewer; the test is made on
// the name as written, so a member named in lower case is a plain file.
void ViewExtracted(const std::string& member, const std::string& path) {
  if (const FamilyRow* family = FamilyOf(member)) return ViewArchive(*family, path);
  ViewExtractedFile(path);
}

std::filesystem::file_status LinkStatus(const std::string& dos_path) {
  std::error_code ec;
  const std::optional<std::string> host = dos::HostPath(dos_path);
  if (!host) return std::filesystem::file_status(std::filesystem::file_type::not_found);
  return std::filesystem::symlink_status(*host, ec);
}

// An archive can hold a symbolic link, which an archiver restores: a link would show or
// delete a file outside MRVIEW, so only a regular file counts as extracted. A link is
// removed at once (the link itself, never what it points at).
bool ExtractedFileThere(const std::string& path) {
  const std::filesystem::file_status status = LinkStatus(path);
  if (std::filesystem::is_symlink(status)) {
    std::error_code ec;
    std::filesystem::remove(*dos::HostPath(path), ec);
    return false;
  }
  return std::filesystem::is_regular_file(status) && bbs::FileExists(path);
}

// MRVIEW's path: the start folder's MRVIEW, without making it.
std::string ScratchPath() {
  return tui::UpperCaseText(bbs::AddBackslash(bbs::Facts().StartupDirectory) + "MRVIEW") + "\\";
}

std::string DirectoryWithoutBackslash() {
  std::string dir = ScratchPath();
  dir.pop_back();
  return dir;
}

// True for a plain name directly inside MRVIEW.
bool InScratch(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash != std::string::npos &&
         tui::UpperCaseText(path.substr(0, slash + 1)) == ScratchPath() &&
         dos::IsValid83(path.substr(slash + 1));
}

std::set<std::string> FilesInScratch() {
  std::vector<dos::SearchRec> found;
  dos::FindFiles(ScratchPath() + "*.*", dos::kAnyFile & ~dos::kDirectory, found);
  std::set<std::string> names;
  for (const dos::SearchRec& f : found) {
    if (!(f.attr & dos::kDirectory)) names.insert(f.name);
  }
  return names;
}

// Files that the visit's nested extractions left in MRVIEW (a member that could not be
// deleted at the inner level): removed when the outermost member goes, so that MRVIEW
// does not stay behind.
void SweepLeftovers() {
  for (const std::string& name : FilesInScratch()) {
    if (files_before.count(name) != 0) continue;
    const std::string path = ScratchPath() + name;
    if (std::filesystem::is_symlink(LinkStatus(path))) {
      ExtractedFileThere(path);
      continue;
    }
    dos::SetAttributes(path, dos::kArchive);
    dos::Delete(path);
  }
}

// MRVIEW is MORVEL's own: a plain folder, made here with mkdir when it is missing. A
// symbolic link (to another folder, where extracting and deleting would reach the files
// of that name) or anything else under the name is refused with a message.
bool ScratchFolderIsOurs() {
  const std::string dir = DirectoryWithoutBackslash();
  if (LinkStatus(dir).type() == std::filesystem::file_type::not_found) dos::MakeDirectory(dir);
  const std::filesystem::file_status status = LinkStatus(dir);
  // One that could not be made fails the extraction as any archiver's failure does.
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (std::filesystem::is_directory(status) && !std::filesystem::is_symlink(status)) return true;
  BoxedMessage(kBoxLeft, kScratchBox, kScratchText,
               ScratchPath() + " is not a plain folder: nothing is extracted.");
  PressAnyKey();
  ClearRows(2, 24, kScratchBox);
  return false;
}

// With the archiver that was run named below, on row 14 of a box one row deeper.
void ExtractionFailed(const std::string& member, const std::string& tried = "") {
  const std::string message = "Unable to extract " + member + " to " + ScratchPath() + "!";
  if (tried.empty()) {
    BoxedMessage(kBoxLeft, kScratchBox, kScratchText, message);
  } else {
    tui::DrawFilledBox(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom + 1, kScratchBox.fg, kScratchBox.bg,
                       1);
    tui::WriteCentred(kTextRow, kScratchText.fg, kScratchText.bg, message);
    tui::WriteCentred(kTextRow + 1, kScratchText.fg, kScratchText.bg,
                      ProgramTriedLine(tried, kBoxRight - kBoxLeft - 3));
  }
  PressAnyKey();
  ClearRows(2, 24, kScratchBox);
}

void ArchiverMissing(std::string_view archiver) {
  ClearRows(2, 4, kScratchBox);
  tui::DrawBox(1, 2, tui::kColumns, 4, kScratchBox.fg, kScratchBox.bg, 1);
  tui::WriteAt(3, 3, kScratchText.fg, kScratchText.bg,
               tui::UpperCaseText(archiver) + " not found in path.  Press any key!");
  PressAnyKey();
  ClearRows(2, 4, kScratchBox);
}

// A stand-in that spells code page letters its own way (unzip's ISO 8859-1, lha's and
// unar's UTF-8, nomarch's seven bits) leaves the member under that spelling: the copy
// takes the name the archive gives it, by which it is viewed and deleted. A link is
// removed, never followed, and nothing already under the name is replaced.
void TakeArchiveName(const dos::ExternalProgram& program, const std::string& member) {
  const std::string stored = dos::StoredName(program, member);
  const std::optional<std::string> folder = dos::HostPath(DirectoryWithoutBackslash());
  if (stored == member || stored.empty() || !folder) return;
  const std::filesystem::path from = std::filesystem::path(*folder) / stored;
  const std::filesystem::path to = std::filesystem::path(*folder) / member;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(from, ec);
  if (std::filesystem::is_symlink(status)) {
    std::filesystem::remove(from, ec);
  } else if (std::filesystem::is_regular_file(status) && !std::filesystem::exists(to, ec)) {
    std::filesystem::rename(from, to, ec);
  }
}

// Runs the archiver in MRVIEW, so that the stand-ins that extract into the current
// folder put the member there too; never anywhere else. True when it ran.
bool RunArchiver(const dos::ExternalProgram& program, const std::string& tail) {
  const std::string home = dos::CurrentDirectory();
  if (dos::ChangeDirectory(DirectoryWithoutBackslash()) != dos::kOk) return false;
  const bool ran = dos::RunExternal(program, tail);
  dos::ChangeDirectory(home);
  return ran;
}

// Runs the archive's extractor (of the family `row`, one that extracts members one by one)
// for the one member into MRVIEW, which is ours; true when the member is there afterwards.
// A name that is not a plain 8.3 name (a folder, a drive, "..") is never handed to an
// archiver.
bool ExtractMember(const std::string& archive_path, const FamilyRow* row,
                   const std::string& member) {
  const std::string target = ScratchPath() + member;
  // A name the archive made up to reach another folder, or the archive itself.
  if (!dos::IsValid83(member) || dos::SameFile(archive_path, target)) {
    ExtractionFailed(member);
    return false;
  }
  const dos::ExternalProgram program = dos::LocateProgram(row->archiver);
  if (!program.found()) {
    ArchiverMissing(row->archiver);
    return false;
  }
  const std::string tail =
      std::string(row->archiver_options) + archive_path + " " + ScratchPath() + " " + member;
  const bool ran = RunArchiver(program, tail);
  if (ran) TakeArchiveName(program, member);
  Background();
  if (!ran || !ExtractedFileThere(target)) {
    ExtractionFailed(member, dos::ProgramTried(program));
    return false;
  }
  BoxedMessage(kWideBoxLeft, kScratchBox, kScratchText,
               member + " successfully extracted to " + ScratchPath() + "!");
  ShowNow();
  ClearRows(2, 24, kScratchBox);
  return true;
}

}  // namespace

void DeleteExtractedMember(const std::string& path) {
  Background();
  if (!bbs::FileExists(path)) {
    BoxedMessage(kBoxLeft, kDeleteNotice, kDeleteNotice,
                 path + " not on hard disk, nothing to do.");
    PressAnyKey();
    return;
  }
  dos::File file;
  const std::filesystem::file_status folder = LinkStatus(DirectoryWithoutBackslash());
  if (!InScratch(path) || std::filesystem::is_symlink(folder) ||
      std::filesystem::is_symlink(LinkStatus(path)) ||
      bbs::OpenForReading(path, file) != dos::kOk) {
    BoxedMessage(kBoxLeft, kDeleteNotice, kDeleteNotice, "Cannot delete " + path + ".");
    PressAnyKey();
    return;
  }
  dos::Close(file);
  // An archiver restores a member's read-only attribute; the copy is ours to delete.
  dos::SetAttributes(path, dos::kArchive);
  dos::Delete(path);
  if (visit_depth == 1) SweepLeftovers();
  if (dos::RemoveDirectory(DirectoryWithoutBackslash()) == dos::kOk) {
    tui::WriteCentred(kTextRow, kScratchText.fg, kScratchText.bg, path + " deleted.");
  } else {
    tui::WriteCentred(kTextRow, kDeleteNotice.fg, kDeleteNotice.bg, "Cannot delete " + path);
  }
  // No wait follows: the screen that called the viewer redraws at once.
  ShowNow();
}

void ViewArchiveMember(const std::string& member, const std::string& archive_path) {
  if (!ScratchFolderIsOurs()) return;
  const std::string dir = ScratchPath();
  if (visit_depth == 0) files_before = FilesInScratch();
  ++visit_depth;
  struct Leave {
    ~Leave() { --visit_depth; }
  } leave;
  Background();
  if (!bbs::FileExists(archive_path)) return;
  const ArchiveKind kind = KindOfArchive(archive_path);
  if (CanExtractFrom(kind)) {
    if (!ExtractMember(archive_path, kind.family, member)) return;
    const std::string extracted = dir + member;
    ViewExtracted(member, extracted);
    DeleteExtractedMember(extracted);
    return;
  }
  Background();
  if (kind.suffix != nullptr && kind.suffix->extraction == MemberExtraction::kNotice) {
    tui::DrawFilledBox(kBoxLeft, kBoxTop - 1, kBoxRight, kBoxBottom + 2, kNoticeBox.fg,
                       kNoticeBox.bg, 1);
    for (int i = 0; i < 4; ++i) {
      tui::WriteCentred(kBoxTop + i, kNoticeText.fg, kNoticeText.bg, kNoticeLines[i]);
    }
  } else {
    BoxedMessage(kBoxLeft, kNoticeBox, kNoticeText,
                 "Unable to view " + archive_path + " contents.");
  }
  PressAnyKey();
}

}  // namespace view
