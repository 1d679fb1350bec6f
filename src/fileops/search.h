// Finding entries in every area's list, and the entries that are there twice: by name,
// or by the bytes of their files whatever their names. The cores take no screen; the
// find and duplicate screens and the batch commands share them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fileops {

// What to find: a name pattern, or words that must all stand in the description.
struct FindQuery {
  bool by_description = false;
  std::string pattern;             // upper case
  std::vector<std::string> words;  // upper case, none empty
};
FindQuery NamePattern(std::string_view pattern);
FindQuery DescriptionWords(const std::vector<std::string>& words);
// What the find box was given: text that starts with a double quote is words (a closing
// quote is dropped), anything else a name pattern.
FindQuery ParseFindText(std::string_view typed);

// The name rule: `*` stands for any run of characters and `?` for one, ignoring case;
// a pattern with neither finds the names that start with it. A name without extension
// also answers to a pattern that asks for one with `.*` or `.` ("*.*" finds README).
bool NameMatches(std::string_view upper_pattern, std::string_view plain_name);
// Every word somewhere in the description, ignoring case.
bool DescriptionHasWords(const std::vector<std::string>& upper_words, std::string_view description);

// An area whose list could not be read: the others are still searched.
struct AreaFailure {
  int area = 0;
  std::string area_name;
  std::string file;
  int error = 0;
};

// An entry of some area's list.
struct EntryRef {
  int area = 0;             // as the area list shows it
  int32_t area_record = 0;  // FBOARDS.DAT record
  std::string area_name;    // colour codes stripped
  int32_t record = 0;       // record number in the .DIR
  std::string name;         // bbs::DiskName of the stored name
  int64_t size = -1;        // of the file on disk; -1 when it is not there
};

struct FoundEntry : EntryRef {
  std::string description;
  std::string date;  // MM/DD/YY
};

// How far a walk over the areas is: the area being read (or the files being compared),
// and what has been found so far.
struct SearchProgress {
  int area = 0;
  std::string area_name;
  int64_t files_done = 0, files_total = 0;  // comparing content
  size_t found = 0;
};
using SearchProgressFn = std::function<void(const SearchProgress&)>;

struct FindResult {
  int error = 0;                    // FBOARDS.DAT could not be read: nothing was searched
  std::vector<FoundEntry> matches;  // in area order, then record order
  std::vector<AreaFailure> failures;
  int areas = 0;
  int64_t entries = 0;
};
FindResult FindEntries(const FindQuery& query, const SearchProgressFn& progress = {});

// Entries that share a file name, in one list or across areas; or, by content, the files
// of different names or folders whose bytes are the same (same size first, then a hash of
// only those; empty files left out), each group with every entry that names one of them.
struct DupeGroup {
  std::vector<EntryRef> entries;
};
struct DupesResult {
  int error = 0;
  std::vector<DupeGroup> groups;  // ordered by the first entry of each
  std::vector<AreaFailure> failures;
  int areas = 0;
  int64_t entries = 0;
  int64_t missing = 0;     // by content: entries whose file is not on disk
  int64_t compared = 0;    // by content: files whose bytes were read
  int64_t unreadable = 0;  // by content: files that could not be read, left out
};
DupesResult FindNameDuplicates(const SearchProgressFn& progress = {});
DupesResult FindContentDuplicates(const SearchProgressFn& progress = {});

}  // namespace fileops
