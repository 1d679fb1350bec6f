// The family table: which reader lists which archive, and everything its viewer, the shell
// listing and extraction say and do differently.
#include "tui/text.h"
#include "view/readers.h"

namespace view {
namespace {

constexpr std::string_view kHeader =
    "   Filename     OrigSize CompSize    % Method    Date     Time";
constexpr std::string_view kArcHeader =
    "   Filename     OrigSize CompSize    % Method    Date    Time";

// In the order the view dispatch tests the suffixes.
constexpr FamilyRow kFamilies[] = {
    {ArchiveFamily::kArc, {".ARC", ".PAK", ".SDN"}, ReadArcDirectory, ViewArcArchive,
     " ARC File Content Viewer", "Files stored in ARC : ", 2, true, kArcHeader, false, ".ARC",
     "PKXARC.COM", " "},
    {ArchiveFamily::kArj, {".ARJ"}, ReadArjDirectory, ViewArjArchive, " ARJ File Content Viewer",
     "Files stored in ARJ : ", 3, false, kHeader, false, ".ARJ", "ARJ.EXE", " e "},
    {ArchiveFamily::kLzh, {".LZH"}, ReadLzhDirectory, ViewLzhArchive, " LZH File Content Viewer",
     "Files stored in LZH : ", 3, false, kHeader, true, ".LZH", "LHA.EXE", " e "},
    {ArchiveFamily::kZip, {".ZIP"}, ReadZipDirectory, ViewZipArchive, " ZIP File Content Viewer",
     "Files stored in zip : ", 3, false, kHeader, false, ".ZIP", "PKUNZIP.EXE", " "},
    {ArchiveFamily::kZoo, {".ZOO"}, ReadZooDirectory, ViewZooArchive, " ZOO File Content Viewer",
     "Files stored in ZOO : ", 2, false, kHeader, true, "", "", ""},
};

}  // namespace

std::span<const FamilyRow> FamilyTable() {
  return kFamilies;
}

const FamilyRow* FamilyOf(std::string_view path) {
  const std::string upper = tui::UpperCaseText(path);
  for (const FamilyRow& row : kFamilies) {
    for (std::string_view suffix : row.suffixes) {
      if (!suffix.empty() && upper.find(suffix) != std::string::npos) return &row;
    }
  }
  return nullptr;
}

const FamilyRow& FamilyRowOf(ArchiveFamily family) {
  for (const FamilyRow& row : kFamilies) {
    if (row.family == family) return row;
  }
  static constexpr FamilyRow kNone{ArchiveFamily::kNone, {}, nullptr, nullptr, "", "", 3,
                                   false, kHeader, false, "", "", ""};
  return kNone;
}

ArchiveFamily FamilyOfPath(std::string_view path) {
  const FamilyRow* row = FamilyOf(path);
  return row ? row->family : ArchiveFamily::kNone;
}

bool SuffixRuleOk(const FamilyRow& row, std::string_view upper_path) {
  if (!row.suffix_at_first_dot) return true;
  const size_t dot = upper_path.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view at = upper_path.substr(dot, 4);
  for (std::string_view suffix : row.suffixes) {
    if (!suffix.empty() && at == suffix) return true;
  }
  return false;
}

ReaderOutcome ReadArchiveDirectory(ArchiveFamily family, const ArchiveRequest& request,
                                   MemberTable& table) {
  const FamilyRow& row = FamilyRowOf(family);
  if (row.reader != nullptr) return row.reader(request, table);
  table = MemberTable{};
  return {ReadResult::kMessage, request.path + " is not an archive."};
}

}  // namespace view
