// The pieces the list's write paths share inside this layer (dirfile_safe.cpp and
// dirfile_live.cpp); nothing outside bbs includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "bbs/dirfile.h"

namespace bbs::internal {

// Deletes a name and makes the deletion survive a power cut.
int DeleteFlushed(std::string_view dos_path);
// Writes all n bytes at offset, reporting.
int WriteAt(dos::File& file, int64_t offset, const uint8_t* bytes, size_t n);
// Writes the journal of `records` (rising numbers) of the image whole and flushed into
// pending.path, its name saved in its folder, and leaves it open in pending.file. No
// record at all makes the journal of an append: it holds only the length. On failure
// nothing is left behind.
int WriteJournalFile(int64_t list_length, const std::vector<uint8_t>& old_bytes,
                     const std::vector<uint32_t>& records, PendingJournal& pending);
// Where a journal's records come from when no image of the list is held: the old bytes of
// `count` neighbouring records from `first` on (never more than a few thousand at a time),
// or nullptr with *error set.
using OldRecords = std::function<const uint8_t*(uint32_t first, uint32_t count, int* error)>;
int WriteJournalFile(int64_t list_length, const std::vector<uint32_t>& records,
                     const OldRecords& source, PendingJournal& pending);
// Writes the given records (rising numbers) over the list, record k's bytes from
// `source(k)`, in large pieces, unflushed.
int WriteRecords(dos::File& file, const std::vector<uint32_t>& records,
                 const std::function<const uint8_t*(uint32_t)>& source);
// The journal's 64-bit check over n bytes.
uint64_t CheckOf(const uint8_t* bytes, size_t n);
// Undoes an in-place write that failed half way, from its journal (open in pending.file,
// closed here): the journaled records that end at or before byte `below` (those written
// already) get their old bytes back, flushed, and the journal is deleted. Should that
// fail, the journal stays for the next open, which rolls the list back.
int PutBackJournaled(dos::File& list, PendingJournal& pending, int64_t below);
// Marks the journal ended once the list's new records are on the disk, then deletes it.
// Should the mark not be saved, the journal's deletion is (with a flush of its folder).
int EndJournal(PendingJournal& pending);
// Lets go of a journal whose reading again would change nothing (an append's, whose
// records are whole, and a compaction's once its cut is made): deleted in the background,
// with no mark and no flush, as the next open would delete it too.
int DropJournal(PendingJournal& pending);
// Adds the cut block to an open compaction journal, flushed: from here on a crash
// finishes the compaction instead of rolling it back.
int CommitCut(PendingJournal& pending, int64_t cut_to, int64_t cut_from);
// The compaction's cut: whole records past cut_from (appended by the BBS) moved down to
// cut_to, the list cut after them, the header's count brought to what it holds, flushed.
// *carried (when given) is the number of records moved.
int CutTail(dos::File& list, int64_t cut_to, int64_t cut_from, int32_t* carried);

}  // namespace bbs::internal
