/*
 * Searches every area's .DIR list through bbs::ForEachAreaList, each search sharing a Walk that
 * counts areas and entries, reports progress as each area starts and keeps the areas whose list
 * failed. FindEntries tests each record's name or description against a FindQuery and sizes the
 * hits. FindNameDuplicates keeps every name upper-cased in a fixed field and sorts them so equal
 * names sit together. FindContentDuplicates gathers each file on disk once, with every entry
 * naming it, and hands that list to GroupSameBytes. Both duplicate searches order their groups by
 * the area and record of each group's first entry.
 */
#include "fileops/search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "bbs/area_walk.h"
#include "bbs/files.h"
#include "bbs/folder_sizes.h"
#include "bbs/helpers.h"
#include "bbs/records.h"
#include "fileops/same_bytes.h"
#include "tui/text.h"

namespace fileops {

namespace {

// The char goes through unsigned char because std::toupper on a negative value other than EOF is
// undefined.
char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// `*` any run, `?` one character; the pattern upper case, the name compared upper case.
// With only these two wildcards, going back to the last star is enough: an earlier star
// never needs to take more.
bool Glob(std::string_view pattern, std::string_view name) {
  // `star` is the position of the last star seen and `resume` the name index it has swallowed up
  // to; on a mismatch the star takes one more character and matching restarts after it. Example:
  // "A*C" on "ABXC" backtracks twice, the star taking "B" and then "BX", before C meets C.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over after trailing stars means the name ran out before the pattern did.
  return p == pattern.size();
}

// The walk that every search shares: areas counted, failures kept, progress told at the
// start of each area.
struct Walk {
  // These refer into the caller's result, so a Walk and the callbacks it builds must not outlive
  // that result.
  const SearchProgressFn& progress;
  std::vector<AreaFailure>& failures;
  int& areas;
  int64_t& entries;
  // Points at the caller's running count of hits, shown in each progress report; null for searches
  // that report none.
  const size_t* found = nullptr;

  bbs::AreaWalk Make(std::function<void(const bbs::WalkArea&)> begin,
                     decltype(bbs::AreaWalk::records) records) {
    bbs::AreaWalk walk;
    // Counts the area and reports progress before the caller's own begin runs, and always returns
    // true.
    walk.begin = [this, begin = std::move(begin)](const bbs::WalkArea& at) {
      ++areas;
      if (progress) {
        SearchProgress shown;
        shown.area = at.number;
        shown.area_name = bbs::StripColourCodes(at.area.AreaName);
        shown.found = found ? *found : 0;
        progress(shown);
      }
      if (begin) begin(at);
      return true;
    };
    walk.records = std::move(records);
    // Runs after an area's records: adds its entry count and keeps a failure whenever the walk
    // left a nonzero error.
    walk.done = [this](const bbs::WalkArea& at) {
      entries += at.entries;
      if (at.error != 0) {
        failures.push_back(
            {at.number, bbs::StripColourCodes(at.area.AreaName), at.dir_path, at.error});
      }
    };
    return walk;
  }
};

// The size keeps its default of -1; only callers that know the file's size set it.
EntryRef RefOf(const bbs::WalkArea& at, int32_t record, std::string name) {
  EntryRef ref;
  ref.area = at.number;
  ref.area_record = at.record;
  ref.area_name = bbs::StripColourCodes(at.area.AreaName);
  ref.record = record;
  ref.name = std::move(name);
  return ref;
}

bool EntryBefore(const EntryRef& x, const EntryRef& y) {
  return x.area != y.area ? x.area < y.area : x.record < y.record;
}

// Only each group's first entry is compared, so each group's entries must already be in their
// final order.
void SortGroups(std::vector<DupeGroup>& groups) {
  std::sort(groups.begin(), groups.end(), [](const DupeGroup& a, const DupeGroup& b) {
    return EntryBefore(a.entries.front(), b.entries.front());
  });
}

}  // namespace

FindQuery NamePattern(std::string_view pattern) {
  FindQuery query;
  // NameMatches compares against the name in upper case, so the pattern is stored upper-cased.
  query.pattern = tui::UpperCaseText(tui::TrimCharacter(pattern, 'B', ' '));
  return query;
}

FindQuery DescriptionWords(const std::vector<std::string>& words) {
  FindQuery query;
  query.by_description = true;
  for (const std::string& word : words) {
    size_t at = 0;
    // A word given with blanks in it ("two words" in one argument) is several words.
    while (at < word.size()) {
      // Each pass skips blanks and then takes text up to the next blank: "  ab cd" gives AB and
      // then CD. A word made only of blanks adds nothing, so no stored word is empty.
      const size_t start = word.find_first_not_of(' ', at);
      if (start == std::string::npos) break;
      const size_t end = std::min(word.find(' ', start), word.size());
      query.words.push_back(tui::UpperCaseText(word.substr(start, end - start)));
      at = end;
    }
  }
  return query;
}

FindQuery ParseFindText(std::string_view typed) {
  const std::string text = tui::TrimCharacter(typed, 'B', ' ');
  // Empty text gives an empty pattern, which FindEntries treats as nothing to find.
  if (text.empty() || text[0] != '"') return NamePattern(text);
  std::string words = text.substr(1);
  // `"two words"` becomes TWO and WORDS; a lone `"` leaves no words.
  if (!words.empty() && words.back() == '"') words.pop_back();
  return DescriptionWords({words});
}

bool NameMatches(std::string_view upper_pattern, std::string_view plain_name) {
  // With no wildcard the pattern is a prefix: "READ" matches "README.TXT" through the glob
  // "READ*".
  if (!HasWildcard(upper_pattern)) {
    return plain_name.size() >= upper_pattern.size() &&
           Glob(std::string(upper_pattern) + "*", plain_name);
  }
  if (Glob(upper_pattern, plain_name)) return true;
  // Only a name without a dot gets the retry: "README" is tried again as "README.", which "*.*"
  // matches.
  return plain_name.find('.') == std::string_view::npos &&
         Glob(upper_pattern, std::string(plain_name) + ".");
}

bool DescriptionHasWords(const std::vector<std::string>& upper_words,
                         std::string_view description) {
  // Without this, std::all_of over no words would be true and every entry would match.
  if (upper_words.empty()) return false;
  const std::string upper = tui::UpperCaseText(description);
  return std::all_of(upper_words.begin(), upper_words.end(), [&](const std::string& word) {
    return upper.find(word) != std::string::npos;
  });
}

FindResult FindEntries(const FindQuery& query, const SearchProgressFn& progress) {
  FindResult result;
  // An empty query returns an empty result with error 0, without walking any area.
  if ((query.by_description && query.words.empty()) ||
      (!query.by_description && query.pattern.empty())) {
    return result;
  }
  size_t found = 0;
  Walk walk{progress, result.failures, result.areas, result.entries, &found};
  // The first hits of an area are sized one by one; past those the folder is read once.
  constexpr int kHitsSizedAlone = 16;
  // Holds the current area's folder and, once that area has had more than kHitsSizedAlone hits,
  // the sizes read from it in one pass.
  bbs::FolderSizes sizes;
  int area_hits = 0;
  const auto records = [&](const bbs::WalkArea& at, int32_t first, const uint8_t* bytes,
                           int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* record = bytes + static_cast<size_t>(i) * bbs::kFileEntrySize;
      const bbs::FileEntryView view = bbs::ViewFileEntry(record);
      // The test runs on the view; only hits are fully decoded.
      const bool hit = query.by_description
                           ? DescriptionHasWords(query.words, view.Description)
                           : NameMatches(query.pattern, bbs::DiskName(view.FileName));
      if (!hit) continue;
      const bbs::FileEntry entry = bbs::DecodeFileEntry(record);
      FoundEntry match;
      // Fills the EntryRef part of the match, leaving its own fields to the lines below.
      static_cast<EntryRef&>(match) = RefOf(at, first + i, bbs::DiskName(entry.FileName));
      // On the 17th hit the folder is read once. With 20 hits the first 16 are looked up one by
      // one and the last 4 come from that read.
      if (++area_hits == kHitsSizedAlone + 1) sizes = bbs::ReadFolderSizes(sizes.folder);
      match.size = area_hits <= kHitsSizedAlone ? bbs::FileSizeOf(sizes.folder + match.name)
                                                : bbs::SizeOfEntry(sizes, entry.FileName);
      match.description = entry.Description;
      match.date = entry.UploadDate;
      result.matches.push_back(std::move(match));
      // Updated after each hit so the next area's progress report shows the count so far.
      found = result.matches.size();
    }
  };
  result.error = bbs::ForEachAreaList(walk.Make(
      [&](const bbs::WalkArea& at) {
        // The folder, the sizes and the hit count start again for each area, since areas can have
        // different download paths.
        sizes = {bbs::EnsureDirectory(at.area.DownloadPath), {}};
        area_hits = 0;
      },
      records));
  return result;
}

DupesResult FindNameDuplicates(const SearchProgressFn& progress) {
  DupesResult result;
  // Every entry as its upper-case name in a fixed field, then sorted: equal names meet.
  struct Named {
    // `Named n{}` below zero-fills the field, so a short name ends in zero bytes and the memcmp
    // over the whole field compares names consistently.
    std::array<char, bbs::kFileNameLength> name;
    uint16_t lower;  // bit k: character k is stored in lower case
    uint32_t area;   // index into `areas`
    int32_t record;
  };
  std::vector<Named> named;
  // RefOf with record 0 and no name: each entry copies it and then sets its own record and name.
  std::vector<EntryRef> areas;  // one per area walked: its number, record and name
  Walk walk{progress, result.failures, result.areas, result.entries};
  const auto records = [&](const bbs::WalkArea&, int32_t first, const uint8_t* bytes,
                           int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const bbs::FileEntryView view =
          bbs::ViewFileEntry(bytes + static_cast<size_t>(i) * bbs::kFileEntrySize);
      const std::string plain = bbs::DiskName(view.FileName);
      if (plain.empty()) continue;
      Named n{};
      for (size_t k = 0; k < plain.size() && k < n.name.size(); ++k) {
        n.name[k] = Upper(plain[k]);
        if (n.name[k] != plain[k]) n.lower |= static_cast<uint16_t>(1u << k);
      }
      // The begin callback pushed this area's reference before its records arrive, so the last
      // element is the current area.
      n.area = static_cast<uint32_t>(areas.size() - 1);
      n.record = first + i;
      named.push_back(n);
    }
  };
  result.error = bbs::ForEachAreaList(
      walk.Make([&](const bbs::WalkArea& at) { areas.push_back(RefOf(at, 0, "")); }, records));
  // By name bytes, then by walk order of area, then by record, so each run of equal names comes
  // out in walk order.
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    if (const int c = std::memcmp(a.name.data(), b.name.data(), a.name.size()); c != 0) {
      return c < 0;
    }
    return a.area != b.area ? a.area < b.area : a.record < b.record;
  });
  for (size_t i = 0; i < named.size();) {
    size_t j = i + 1;
    while (j < named.size() && named[j].name == named[i].name) ++j;
    // A name found only once is not a duplicate.
    if (j - i > 1) {
      DupeGroup group;
      for (size_t k = i; k < j; ++k) {
        EntryRef ref = areas[named[k].area];
        ref.record = named[k].record;
        // strnlen stops at the zero padding, or at the end of the field for a name that fills it.
        ref.name.assign(named[k].name.data(), strnlen(named[k].name.data(), named[k].name.size()));
        // Restores the stored spelling from the bitmask: "ReadMe" is kept as "README" with bits 1,
        // 2, 3 and 5 set (46), and comes back as "ReadMe".
        for (size_t c = 0; c < ref.name.size(); ++c) {
          if (named[k].lower & (1u << c))
            ref.name[c] = static_cast<char>(std::tolower(ref.name[c]));
        }
        group.entries.push_back(std::move(ref));
      }
      result.groups.push_back(std::move(group));
    }
    i = j;
  }
  SortGroups(result.groups);
  return result;
}

DupesResult FindContentDuplicates(const SearchProgressFn& progress) {
  DupesResult result;
  // Each folder is read once, however many areas share it.
  std::unordered_map<std::string, bbs::FolderSizes> folders;
  // Points into `folders`; it stays valid as later folders are added, because elements of an
  // unordered_map do not move on insertion.
  const bbs::FolderSizes* sizes = nullptr;
  // Each file on disk once, with every entry that names it.
  struct DiskFile {
    std::string path;
    int64_t size = 0;
    std::vector<EntryRef> entries;
  };
  std::vector<DiskFile> files;
  std::unordered_map<std::string, size_t> file_index;
  Walk walk{progress, result.failures, result.areas, result.entries};
  const auto begin = [&](const bbs::WalkArea& at) {
    const std::string folder = bbs::EnsureDirectory(at.area.DownloadPath);
    auto [it, fresh] = folders.try_emplace(folder);
    // Only the first area that uses a folder reads it; later areas sharing the folder reuse the
    // sizes.
    if (fresh) it->second = bbs::ReadFolderSizes(folder);
    sizes = &it->second;
  };
  const auto records = [&](const bbs::WalkArea& at, int32_t first, const uint8_t* bytes,
                           int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const bbs::FileEntryView view =
          bbs::ViewFileEntry(bytes + static_cast<size_t>(i) * bbs::kFileEntrySize);
      const int64_t size = bbs::SizeOfEntry(*sizes, view.FileName);
      // A negative size means the entry's file is not in the folder; such entries are counted and
      // never compared.
      if (size < 0) {
        ++result.missing;
        continue;
      }
      std::string name = bbs::DiskName(view.FileName);
      // Lookups ignore case: one file, however its entries spell it.
      const std::string path = sizes->folder + tui::UpperCaseText(name);
      // The index is files.size() only for a new path. Entries that name the same file, from one
      // area or several, share one DiskFile. They form a group only if some other file has the
      // same bytes.
      auto [it, fresh] = file_index.try_emplace(path, files.size());
      // The file's size is taken from the first entry seen for it.
      if (fresh) files.push_back({path, size, {}});
      EntryRef ref = RefOf(at, first + i, std::move(name));
      ref.size = size;
      files[it->second].entries.push_back(std::move(ref));
    }
  };
  result.error = bbs::ForEachAreaList(walk.Make(begin, records));

  std::vector<SizedFile> sized;
  sized.reserve(files.size());
  // `sized` keeps the order of `files`, so the indices in GroupSameBytes' groups point straight
  // back into `files`.
  for (const DiskFile& file : files) sized.push_back({file.path, file.size});
  // Only the file counts are filled while comparing; the area fields stay empty.
  SearchProgress shown;
  const SameBytesResult same = GroupSameBytes(sized, [&](int64_t done, int64_t total) {
    shown.files_done = done;
    shown.files_total = total;
    if (progress) progress(shown);
  });
  result.compared = same.compared;
  result.unreadable = same.unreadable;
  for (const std::vector<size_t>& same_files : same.groups) {
    DupeGroup group;
    for (size_t f : same_files) {
      // The entries are moved out; `files` is not read again after this loop.
      for (EntryRef& ref : files[f].entries) group.entries.push_back(std::move(ref));
    }
    // Sorted within the group first, so SortGroups orders the groups by each one's earliest entry.
    std::sort(group.entries.begin(), group.entries.end(), EntryBefore);
    result.groups.push_back(std::move(group));
  }
  SortGroups(result.groups);
  return result;
}

}  // namespace fileops
