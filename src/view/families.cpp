// The family table: which reader lists which archive, and everything its viewer, the shell
// listing and extraction say and do differently.
#include "view/readers.h"

namespace view {
namespace {

constexpr std::string_view kHeader =
    "   Filename     OrigSize CompSize    % Method    Date     Time";
constexpr std::string_view kArcHeader =
    "   Filename     OrigSize CompSize    % Method    Date    Time";

constexpr FamilyRow kFamilies[] = {
    {.suffixes = {{".ARC", MemberExtraction::kArchiver},
                  {".PAK", MemberExtraction::kNotice},
                  {".SDN", MemberExtraction::kUnable}},
     .reader = ReadArcDirectory,
     .title = " ARC File Content Viewer",
     .stored_label = "Files stored in ARC : ",
     .ratio_decimals = 2,
     .column_header = kArcHeader,
     .progress = Progress::kOneLine,
     .archiver = "PKXARC.COM",
     .archiver_options = " "},
    {.suffixes = {{".ARJ", MemberExtraction::kArchiver}},
     .reader = ReadArjDirectory,
     .title = " ARJ File Content Viewer",
     .stored_label = "Files stored in ARJ : ",
     .ratio_decimals = 3,
     .column_header = kHeader,
     .progress = Progress::kOneLine,
     .archiver = "ARJ.EXE",
     .archiver_options = " e "},
    {.suffixes = {{".LZH", MemberExtraction::kArchiver}},
     .reader = ReadLzhDirectory,
     .title = " LZH File Content Viewer",
     .stored_label = "Files stored in LZH : ",
     .ratio_decimals = 3,
     .column_header = kHeader,
     .progress = Progress::kTwoLines,
     .archiver = "LHA.EXE",
     .archiver_options = " e "},
    {.suffixes = {{".ZIP", MemberExtraction::kArchiver}},
     .reader = ReadZipDirectory,
     .title = " ZIP File Content Viewer",
     .stored_label = "Files stored in zip : ",
     .ratio_decimals = 3,
     .column_header = kHeader,
     .progress = Progress::kOneLine,
     .archiver = "PKUNZIP.EXE",
     .archiver_options = " "},
    {.suffixes = {{".ZOO", MemberExtraction::kNotice}},
     .reader = ReadZooDirectory,
     .title = " ZOO File Content Viewer",
     .stored_label = "Files stored in ZOO : ",
     .ratio_decimals = 2,
     .column_header = kHeader,
     .progress = Progress::kTwoLines,
     .archiver = "",
     .archiver_options = ""},
};

}  // namespace

std::span<const FamilyRow> FamilyTable() {
  return kFamilies;
}

std::string_view ExtensionOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

ArchiveKind ArchiveKindOf(std::string_view path) {
  const std::string_view extension = ExtensionOf(path);
  if (extension.empty()) return {};
  for (const FamilyRow& row : kFamilies) {
    for (const Suffix& suffix : row.suffixes) {
      if (suffix.extension == extension) return {&row, &suffix};
    }
  }
  return {};
}

const FamilyRow* FamilyOf(std::string_view path) {
  return ArchiveKindOf(path).family;
}

}  // namespace view
