// The family table: which reader lists which archive, and everything its viewer, the shell
// listing and extraction say and do differently.
#include "view/readers.h"

namespace view {
namespace {

constexpr std::string_view kHeader =
    "   Filename     OrigSize CompSize    % Method    Date     Time";
constexpr std::string_view kArcHeader =
    "   Filename     OrigSize CompSize    % Method    Date    Time";

// The shortest file in which each reader finds a member whose name begins inside the file
// (byte diagrams above each reader):
//   ARC  25: the 1Ah marker, the method byte and the 23 bytes after them, the 13-byte name
//            field among them (method 1, the oldest stored form, has no original size).
//   ARJ  44: the main header's identifier and size, with its basic size 0 the next header
//            is at 10; the reader takes 34 bytes of it, the name inside them.
//   LZH  23: a level 0 or 1 header's 22 bytes up to the name length, and one name byte (a
//            level 2 header needs 26 and an extension header of the name: 28).
//   ZIP  31: the 30-byte local header and one name byte.
//   ZOO  61: "ZOO" ahead of the first directory entry, which can start at 3 (its fixed
//            part may overlap the archive header's), its 56-byte fixed part with the short
//            name in it, and the two name lengths.
constexpr int64_t kArcSmallest = 25, kArjSmallest = 44, kLzhSmallest = 23, kZipSmallest = 31,
                  kZooSmallest = 61;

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
     .archiver_options = " ",
     .smallest_with_member = kArcSmallest},
    {.suffixes = {{".ARJ", MemberExtraction::kArchiver}},
     .reader = ReadArjDirectory,
     .title = " ARJ File Content Viewer",
     .stored_label = "Files stored in ARJ : ",
     .ratio_decimals = 3,
     .column_header = kHeader,
     .progress = Progress::kOneLine,
     .archiver = "ARJ.EXE",
     .archiver_options = " e ",
     .smallest_with_member = kArjSmallest},
    {.suffixes = {{".LZH", MemberExtraction::kArchiver}},
     .reader = ReadLzhDirectory,
     .title = " LZH File Content Viewer",
     .stored_label = "Files stored in LZH : ",
     .ratio_decimals = 3,
     .column_header = kHeader,
     .progress = Progress::kTwoLines,
     .archiver = "LHA.EXE",
     .archiver_options = " e ",
     .smallest_with_member = kLzhSmallest},
    {.suffixes = {{".ZIP", MemberExtraction::kArchiver}},
     .reader = ReadZipDirectory,
     .title = " ZIP File Content Viewer",
     .stored_label = "Files stored in zip : ",
     .ratio_decimals = 3,
     .column_header = kHeader,
     .progress = Progress::kOneLine,
     .archiver = "PKUNZIP.EXE",
     .archiver_options = " ",
     .smallest_with_member = kZipSmallest},
    {.suffixes = {{".ZOO", MemberExtraction::kNotice}},
     .reader = ReadZooDirectory,
     .title = " ZOO File Content Viewer",
     .stored_label = "Files stored in ZOO : ",
     .ratio_decimals = 2,
     .column_header = kHeader,
     .progress = Progress::kTwoLines,
     .archiver = "",
     .archiver_options = "",
     .smallest_with_member = kZooSmallest},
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
