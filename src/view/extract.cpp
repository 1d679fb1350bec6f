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

void PressAnyKey() {
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, 15, 1);
  tui::WriteCentred(tui::kRows, 15, 1, "Press any key");
  tui::ReadPlainKey();
}

void Background() {
  tui::ClearWorkArea();
  tui::DrawBackgroundPattern();
}

// A message in a filled box over rows 12 to 14, on row 13.
void BoxedMessage(int left, int box_fg, int bg, int text_fg, const std::string& text) {
  tui::DrawFilledBox(left, 12, 75, 14, box_fg, bg, 1);
  tui::WriteCentred(13, text_fg, bg, text);
}

bool Contains(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

// The family whose archiver extracts from this archive, by the extension of its name
// exactly as written.
const FamilyRow* ArchiverRowFor(const std::string& archive_path) {
  const std::string extension = tui::PathPart(3, archive_path);
  for (const FamilyRow& row : FamilyTable()) {
    if (!row.archiver_extension.empty() && row.archiver_extension == extension) return &row;
  }
  return nullptr;
}

bool CanExtractFrom(const std::string& archive_path) {
  return std::any_of(FamilyTable().begin(), FamilyTable().end(), [&](const FamilyRow& row) {
    return Contains(archive_path, row.archiver_extension);
  });
}

// A member that is itself an archive goes to its family's viewer; the tests are made on
// the name as written, so a member named in lower case is a plain file.
void ViewExtracted(const std::string& member, const std::string& path) {
  for (const FamilyRow& row : FamilyTable()) {
    for (std::string_view suffix : row.suffixes) {
      if (Contains(member, suffix)) return row.viewer(path);
    }
  }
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

// MRVIEW's path as ExtractDirectory gives it, without making the folder.
std::string ScratchPath() {
  return tui::UpperCaseText(bbs::AddBackslash(bbs::StartupDirectory) + "MRVIEW") + "\\";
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
  BoxedMessage(5, 15, 3, 14, ScratchPath() + " is not a plain folder: nothing is extracted.");
  PressAnyKey();
  tui::ClearRect(1, 2, tui::kColumns, 24, 15, 3);
  return false;
}

void ExtractionFailed(const std::string& member) {
  BoxedMessage(5, 15, 3, 14, "Unable to extract " + member + " to " + ScratchPath() + "!");
  PressAnyKey();
  tui::ClearRect(1, 2, tui::kColumns, 24, 15, 3);
}

void ArchiverMissing(std::string_view archiver) {
  tui::ClearRect(1, 2, tui::kColumns, 4, 15, 3);
  tui::DrawBox(1, 2, tui::kColumns, 4, 15, 3, 1);
  tui::WriteAt(3, 3, 14, 3, tui::UpperCaseText(archiver) + " not found in path.  Press any key!");
  PressAnyKey();
  tui::ClearRect(1, 2, tui::kColumns, 4, 15, 3);
}

// Runs the archiver in MRVIEW, so that the stand-ins that extract into the current
// folder put the member there too; never anywhere else.
bool RunArchiver(const dos::ExternalProgram& program, const std::string& tail) {
  const std::string home = dos::CurrentDirectory();
  if (dos::ChangeDirectory(DirectoryWithoutBackslash()) != dos::kOk) return false;
  dos::RunExternal(program, tail);
  dos::ChangeDirectory(home);
  return true;
}

}  // namespace

std::string ExtractDirectory() {
  return bbs::EnsureDirectory(bbs::AddBackslash(bbs::StartupDirectory) + "MRVIEW");
}

bool ExtractMember(const std::string& archive_path, const std::string& member) {
  Background();
  const FamilyRow* row = ArchiverRowFor(archive_path);
  if (row == nullptr || !ScratchFolderIsOurs()) return false;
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
  Background();
  if (!ran || !ExtractedFileThere(target)) {
    ExtractionFailed(member);
    return false;
  }
  tui::DrawFilledBox(7, 12, 75, 14, 15, 3, 1);
  tui::WriteCentred(13, 14, 3, member + " successfully extracted to " + ScratchPath() + "!");
  tui::ClearRect(1, 2, tui::kColumns, 24, 15, 3);
  return true;
}

void DeleteExtractedMember(const std::string& path) {
  Background();
  if (!bbs::FileExists(path)) {
    BoxedMessage(5, 11, 3, 11, path + " not on hard disk, nothing to do.");
    PressAnyKey();
    return;
  }
  dos::File file;
  const std::filesystem::file_status folder = LinkStatus(DirectoryWithoutBackslash());
  if (!InScratch(path) || std::filesystem::is_symlink(folder) ||
      std::filesystem::is_symlink(LinkStatus(path)) ||
      bbs::OpenForReading(path, file) != dos::kOk) {
    BoxedMessage(5, 11, 3, 11, "Cannot delete " + path + ".");
    PressAnyKey();
    return;
  }
  dos::Close(file);
  // An archiver restores a member's read-only attribute; the copy is ours to delete.
  dos::SetAttributes(path, dos::kArchive);
  dos::Delete(path);
  if (visit_depth == 1) SweepLeftovers();
  if (dos::RemoveDirectory(DirectoryWithoutBackslash()) == dos::kOk) {
    tui::WriteCentred(13, 14, 3, path + " deleted.");
  } else {
    tui::WriteCentred(13, 11, 3, "Cannot delete " + path);
  }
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
  if (CanExtractFrom(archive_path)) {
    if (!ExtractMember(archive_path, member)) return;
    const std::string extracted = dir + member;
    ViewExtracted(member, extracted);
    DeleteExtractedMember(extracted);
    return;
  }
  Background();
  const bool zoo_or_pak = Contains(archive_path, ".ZOO") || Contains(archive_path, ".PAK");
  if (zoo_or_pak) {
    tui::DrawFilledBox(5, 11, 75, 16, 9, 1, 1);
    for (int i = 0; i < 4; ++i) tui::WriteCentred(12 + i, 15, 1, kNoticeLines[i]);
  } else {
    BoxedMessage(5, 9, 1, 15, "Unable to view " + archive_path + " contents.");
  }
  PressAnyKey();
}

}  // namespace view
