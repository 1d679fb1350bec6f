// The five archive directory readers. Each starts from an empty MemberTable, lists the
// members of one archive family from the request's source and says how it ended.
#pragma once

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

// The archive families, chosen from a name as the view dispatch does: the upper-cased
// name is searched for ".ARC", ".PAK" or ".SDN", then ".ARJ", ".LZH", ".ZIP", ".ZOO".
enum class ArchiveFamily { kNone, kArc, kZoo, kZip, kLzh, kArj };
ArchiveFamily FamilyOfPath(std::string_view path);

// The family's reader.
ReaderOutcome ReadArchiveDirectory(ArchiveFamily family, const ArchiveRequest& request,
                                   MemberTable& table);

// The family's word in "Files stored in ... : " ("zip" is lower case there) and the number
// of decimals of its "% of Original size".
std::string_view FamilyWord(ArchiveFamily family);
int RatioDecimals(ArchiveFamily family);

}  // namespace view
