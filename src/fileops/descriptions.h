// The description an upload carries inside itself: FILE_ID.DIZ (in older archives
// DESC.SDI) at the top level of an archive, made one line of the list's Description. The
// lost-file scan and the FILES.BBS import take it for an entry that FILES.BBS has no words
// for; FILES.BBS, where the sysop wrote something, always comes first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos.h"

namespace fileops {

// A description text as the list stores it: the bytes up to the first Ctrl-Z, without ANSI
// escape sequences (ESC [ ... final byte) and other control bytes (a tab counts as a
// blank), each line trimmed, empty lines dropped, the lines joined with one blank, runs of
// blanks made one, leading dots dropped (a Description that begins with "." is the list's
// mark for none), cut at the Description's 78 characters. Code page 437 bytes are kept as
// they are. "" when nothing is left.
std::string DescriptionFromDiz(std::string_view bytes);

// What one scan or import took from archives, and what it could not read.
struct ArchiveDescriptions {
  int32_t described = 0;  // descriptions taken from FILE_ID.DIZ or DESC.SDI
  // Entries left with "." although their archive holds a description member:
  int32_t too_large = 0;  // over 64 KB
  int32_t encrypted = 0;
  int32_t failed = 0;  // damaged, a method not unpacked, no archiver, or out of time
  int32_t NotRead() const { return too_large + encrypted + failed; }
  // "2 FILE_ID.DIZ not read (1 over 64 KB, 1 encrypted)"; "" when every one was read.
  std::string Note() const;
};

// The description the file at a DOS path carries, or "." (not an archive of a family
// MORVEL reads, no FILE_ID.DIZ or DESC.SDI at its top level, or none with any text); the
// outcome is counted in `counts`. FILE_ID.DIZ is tried first; DESC.SDI when that gives no
// text.
std::string ArchiveDescription(const std::string& dos_path, ArchiveDescriptions& counts);
// The same for a file a search of a folder held open found: a scan over a whole folder
// opens each archive relative to the folder, and never one too short to hold a member.
std::string ArchiveDescription(const dos::FolderHandle& folder, const dos::SearchRec& file,
                               ArchiveDescriptions& counts);

}  // namespace fileops
