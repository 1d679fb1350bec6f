// The five archive directory readers. Each starts from an empty MemberTable, lists the
// members of one archive family from the request's source and says how it ended.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "view/members.h"

namespace view {

// ARC, PAK and SDN: header after header through the file.
ReaderOutcome ReadArcDirectory(const ArchiveRequest& request, MemberTable& table);
// ZOO: the chain of directory entries.
ReaderOutcome ReadZooDirectory(const ArchiveRequest& request, MemberTable& table);
// ZIP: the local headers from the start of the file.
ReaderOutcome ReadZipDirectory(const ArchiveRequest& request, MemberTable& table);
// LZH: header after header; checks no signature.
ReaderOutcome ReadLzhDirectory(const ArchiveRequest& request, MemberTable& table);
// ARJ: the main header, then member header after member header.
ReaderOutcome ReadArjDirectory(const ArchiveRequest& request, MemberTable& table);

// The archive families. Every fact that differs between them is in one row of the family
// table; nothing else asks which family it has. Adding a family is one row, its reader
// and its fuzz target.
using DirectoryReader = ReaderOutcome (*)(const ArchiveRequest& request, MemberTable& table);

// What Enter on a member does for an archive of one extension.
enum class MemberExtraction {
  kArchiver,  // the family's archiver extracts it into MRVIEW
  kNotice,    // ZOO and PAK: the four-line notice that they cannot extract one member
  kUnable,    // SDN: "Unable to view ... contents."
};
struct Suffix {
  std::string_view extension;  // upper case, with its dot
  MemberExtraction extraction;
};

// The progress text while the directory is read.
enum class Progress {
  kOneLine,   // Searching for "PATH"
  kTwoLines,  // Searching "PATH" for, and the path alone below it
};

struct FamilyRow {
  Suffix suffixes[3];
  DirectoryReader reader;
  std::string_view title;          // " ARC File Content Viewer"
  std::string_view stored_label;   // "Files stored in zip : " (lower case for ZIP)
  int ratio_decimals;              // of "% of Original size"
  std::string_view column_header;  // the member list's header line
  Progress progress;
  // The DOS archiver that extracts one member, and the option text before the archive
  // path in its command tail; "" where the family has none.
  std::string_view archiver;
  std::string_view archiver_options;
  // The shortest file in which the family's reader can find a member whose name begins
  // inside the file (the header's fixed part and the name's first byte; a reader may pad
  // a cut-off header with zeros, never with a name): a shorter file holds no FILE_ID.DIZ
  // and is not opened to look for one. families.cpp counts it for each family.
  int64_t smallest_with_member;
};

std::span<const FamilyRow> FamilyTable();

// The extension of a path's file name: from the last "." after the last "\", "/" or ":",
// as written; "" for none. Folders with dots in their names do not count.
std::string_view ExtensionOf(std::string_view path);

// An archive by its file name's extension, compared as written (callers upper-case a name
// whose case does not matter).
struct ArchiveKind {
  const FamilyRow* family = nullptr;  // nullptr: not an archive
  const Suffix* suffix = nullptr;
};
ArchiveKind ArchiveKindOf(std::string_view path);
const FamilyRow* FamilyOf(std::string_view path);

// The archive content viewer: the archive at a DOS path listed by the family's reader, and
// the member chosen with Enter extracted, viewed and deleted.
void ViewArchive(const FamilyRow& family, const std::string& path);

}  // namespace view
