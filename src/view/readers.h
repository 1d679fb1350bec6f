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
// table; nothing else asks which family it has.
enum class ArchiveFamily { kNone, kArc, kZoo, kZip, kLzh, kArj };

struct FamilyRow {
  ArchiveFamily family;
  // Looked for anywhere in the upper-cased path, row after row in table order: the view
  // dispatch and the shell listing choose the family so.
  std::string_view suffixes[3];
  ReaderOutcome (*reader)(const ArchiveRequest& request, MemberTable& table);
  // The archive content viewer of the family.
  void (*viewer)(const std::string& path);
  std::string_view title_word;   // " ARC File Content Viewer"
  std::string_view stored_word;  // "Files stored in zip : " (lower case for ZIP)
  int ratio_decimals;            // of "% of Original size"
  // The viewer reads only paths whose four characters from the first "." are one of
  // the suffixes (C:\X.ARC.OLD passes, C:\OLD.ARC\X.TXT does not).
  bool suffix_at_first_dot;
  std::string_view column_header;  // the member list's header line
  bool two_line_progress;          // "Searching "PATH" for" and the path below it
  // Extraction of one member: the archive extension it needs, exactly as written, the
  // DOS archiver and the option text before the archive path. No archiver: "".
  std::string_view archiver_extension;
  std::string_view archiver;
  std::string_view archiver_options;
};

std::span<const FamilyRow> FamilyTable();
// The family of a path by the table's substring tests (case ignored); nullptr for none.
const FamilyRow* FamilyOf(std::string_view path);
const FamilyRow& FamilyRowOf(ArchiveFamily family);
ArchiveFamily FamilyOfPath(std::string_view path);
// True when the path passes the row's first-dot rule (always, for rows without it).
bool SuffixRuleOk(const FamilyRow& row, std::string_view upper_path);

// The family's reader.
ReaderOutcome ReadArchiveDirectory(ArchiveFamily family, const ArchiveRequest& request,
                                   MemberTable& table);

// The archive content viewers, one per family. Each takes the archive's DOS path.
void ViewArcArchive(const std::string& path);
void ViewZooArchive(const std::string& path);
void ViewZipArchive(const std::string& path);
void ViewLzhArchive(const std::string& path);
void ViewArjArchive(const std::string& path);

}  // namespace view
