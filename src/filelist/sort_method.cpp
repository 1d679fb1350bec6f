// The sorting method over a permutation of the entries. It makes exactly the moves the
// record-by-record method makes on the file, so equal keys land where that method leaves
// them; only the cost of a move differs (an index instead of two records on disk).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "filelist/sort.h"

namespace filelist {
namespace {

// The compared value of one entry in a compact fixed-width form that memcmp orders as
// the method compares: a text as its bytes, zero-padded to the longest text of the list,
// then its length (so that a prefix comes first, even before a text that goes on with zero
// bytes); a number as its big-endian bytes.
struct Keys {
  size_t width = 0;
  std::vector<uint8_t> bytes;  // entry k's key at k * width
  const uint8_t* Of(int32_t k) const { return bytes.data() + static_cast<size_t>(k) * width; }
};

std::string_view TextOf(const bbs::FileEntryView& entry, SortKey key) {
  switch (key) {
    case SortKey::kName:
      return entry.FileName;
    case SortKey::kDescription:
      return entry.Description;
    case SortKey::kOwner:
      return entry.UploadedBy;
    case SortKey::kExt:
      // Characters 10 to 12 of the padded name.
      return entry.FileName.substr(std::min<size_t>(9, entry.FileName.size()), 3);
    default:
      return {};
  }
}

uint16_t NumberOf(const bbs::FileEntryView& entry, SortKey key) {
  switch (key) {
    case SortKey::kSize:
      return entry.Blocks;
    case SortKey::kDate:
      return entry.UploadDay;
    case SortKey::kDownloads:
      return entry.Downloads;
    case SortKey::kPoints:
      return entry.FilePoints;
    default:
      return 0;
  }
}

bool IsTextKey(SortKey key) {
  return key == SortKey::kName || key == SortKey::kDescription || key == SortKey::kOwner ||
         key == SortKey::kExt;
}

// Keys are followed by this many spare bytes, so that eight can be loaded from any key.
constexpr size_t kKeySpare = 8;

// The keys of n entries, entry k seen through view_at(k). `longest_name` is the longest
// FileName there can be (0: not known, the names are looked at).
template <typename ViewAt>
Keys KeysOf(size_t n, SortKey key, ViewAt view_at, size_t longest_name) {
  Keys keys;
  if (!IsTextKey(key)) {
    keys.width = 2;
    keys.bytes.resize(n * keys.width + kKeySpare);
    uint8_t* out = keys.bytes.data();
    for (size_t k = 0; k < n; ++k) {
      const uint16_t value = NumberOf(view_at(k), key);
      *out++ = static_cast<uint8_t>(value >> 8);
      *out++ = static_cast<uint8_t>(value & 0xFF);
    }
    return keys;
  }
  // Record fields hold at most 255 characters (one length byte). Any width that holds
  // the longest text orders the keys the same.
  size_t longest = key == SortKey::kName ? longest_name : key == SortKey::kExt ? 3 : 0;
  if (longest == 0) {
    for (size_t k = 0; k < n; ++k) longest = std::max(longest, TextOf(view_at(k), key).size());
  }
  longest = std::min<size_t>(longest, 255);
  keys.width = longest + 1;
  keys.bytes.assign(n * keys.width + kKeySpare, 0);
  uint8_t* out = keys.bytes.data();
  for (size_t k = 0; k < n; ++k) {
    const std::string_view text = TextOf(view_at(k), key).substr(0, longest);
    std::memcpy(out, text.data(), text.size());
    out[longest] = static_cast<uint8_t>(text.size());
    out += keys.width;
  }
  return keys;
}

// Minimum and maximum rank over ranges of positions, kept up to date through every
// exchange. A partition scan asks it for the next record that moves instead of comparing
// record after record, so runs of equal keys (many files with 0 downloads, say) cost a
// few steps each instead of a pass over the whole segment.
struct RankTree {
  int32_t leaves = 0;  // positions 0..leaves-1; position 0 is unused
  std::vector<int32_t> low, high;

  void Build(const std::vector<int32_t>& values) {
    leaves = 1;
    while (leaves < static_cast<int32_t>(values.size())) leaves *= 2;
    low.assign(2 * static_cast<size_t>(leaves), INT32_MAX);
    high.assign(2 * static_cast<size_t>(leaves), INT32_MIN);
    for (size_t k = 1; k < values.size(); ++k) low[leaves + k] = high[leaves + k] = values[k];
    for (int32_t node = leaves - 1; node >= 1; --node) Pull(node);
  }
  // False when the node's range did not change, so that nothing above it can change.
  bool Pull(int32_t node) {
    const int32_t l = std::min(low[2 * node], low[2 * node + 1]);
    const int32_t h = std::max(high[2 * node], high[2 * node + 1]);
    if (l == low[node] && h == high[node]) return false;
    low[node] = l;
    high[node] = h;
    return true;
  }
  void Set(int32_t position, int32_t value) {
    int32_t node = leaves + position;
    low[node] = high[node] = value;
    for (node /= 2; node >= 1 && Pull(node); node /= 2) {
    }
  }
  // First position in [a, b] whose rank is above p; 0 when there is none.
  int32_t FirstAbove(int32_t a, int32_t b, int32_t p) const {
    return FirstAbove(1, 0, leaves - 1, a, b, p);
  }
  // Last position in [a, b] whose rank is below p; 0 when there is none.
  int32_t LastBelow(int32_t a, int32_t b, int32_t p) const {
    return LastBelow(1, 0, leaves - 1, a, b, p);
  }

 private:
  int32_t FirstAbove(int32_t node, int32_t l, int32_t r, int32_t a, int32_t b, int32_t p) const {
    if (r < a || l > b || high[node] <= p) return 0;
    if (l == r) return l;
    const int32_t m = l + (r - l) / 2;
    const int32_t found = FirstAbove(2 * node, l, m, a, b, p);
    return found != 0 ? found : FirstAbove(2 * node + 1, m + 1, r, a, b, p);
  }
  int32_t LastBelow(int32_t node, int32_t l, int32_t r, int32_t a, int32_t b, int32_t p) const {
    if (r < a || l > b || low[node] >= p) return 0;
    if (l == r) return l;
    const int32_t m = l + (r - l) / 2;
    const int32_t found = LastBelow(2 * node + 1, m + 1, r, a, b, p);
    return found != 0 ? found : LastBelow(2 * node, l, m, a, b, p);
  }
};

struct Sorter {
  // rank[input index]: the entry's place among the distinct key values, in the chosen
  // direction, so that every comparison of the method is one of two integers.
  std::vector<int32_t> rank;
  std::vector<int32_t> at;      // at[k]: input index at position k, positions 1..n (at[0] unused)
  std::vector<int32_t> ranked;  // ranked[k] = rank[at[k]], kept beside at for the scans
  RankTree tree;                // built by a quicksort that needs it
  SortRun run;

  int32_t RankAt(int32_t k) const { return ranked[k]; }
  bool After(int32_t i, int32_t j, bool or_equal) const {
    return RankAt(i) > RankAt(j) || (or_equal && RankAt(i) == RankAt(j));
  }
  bool Before(int32_t i, int32_t j, bool or_equal) const {
    return RankAt(i) < RankAt(j) || (or_equal && RankAt(i) == RankAt(j));
  }
  void SwapEntries(int32_t i, int32_t j) {
    std::swap(at[i], at[j]);
    std::swap(ranked[i], ranked[j]);
    ++run.exchanges;
    if (tree.leaves != 0) {
      tree.Set(i, RankAt(i));
      tree.Set(j, RankAt(j));
    }
  }

  void Reverse(int32_t n) {
    for (int32_t k = 1; k <= n / 2; ++k) SwapEntries(k, n - k + 1);
  }

  // Entries p + 1 to n are in order; each pass moves the first entry into that tail, in
  // front of the first entry it does not belong after, so ahead of the entries equal to
  // it. All passes together come to a merge: the p leading entries in order, the later of
  // two equal ones (the one moved last) first, then each group of them ahead of the tail's
  // entries equal to it.
  void FrontInsertion(int32_t n, int32_t p) {
    std::vector<int32_t> moved(at.rend() - 1 - p, at.rend() - 1);  // positions p down to 1
    std::stable_sort(moved.begin(), moved.end(),
                     [&](int32_t a, int32_t b) { return rank[a] < rank[b]; });
    std::vector<int32_t> merged(at.size());
    std::merge(moved.begin(), moved.end(), at.begin() + p + 1, at.begin() + n + 1,
               merged.begin() + 1, [&](int32_t a, int32_t b) { return rank[a] < rank[b]; });
    at = std::move(merged);
    run.insertions = p;
  }

  // A scan looks at the records one by one, as long as that costs what a quicksort's
  // scans cost in all (about n log n steps for a list in random order). Past that budget
  // (long runs of equal keys, a list nearly in order: lopsided partitions) it looks at
  // the records next to it and asks the tree, kept up to date from then on, for the rest.
  static constexpr int32_t kNear = 8;
  int64_t budget = 0;
  // True once the tree is there to ask.
  bool Step() { return tree.leaves != 0 || (--budget < 0 && BuildTree()); }
  bool BuildTree() {
    tree.Build(ranked);
    return true;
  }
  // Last position in (i, j] whose rank is below p (the pivot at i belongs after it); i
  // when there is none.
  int32_t ScanDown(int32_t i, int32_t j, int32_t p) {
    for (int32_t near = 0; j > i; --j) {
      if (RankAt(j) < p) return j;
      if (Step() && ++near >= kNear) break;
    }
    if (j == i) return i;
    const int32_t k = tree.LastBelow(i + 1, j - 1, p);
    return k == 0 ? i : k;
  }
  // First position in [i, j) whose rank is above p (the pivot at j belongs before it); j
  // when there is none.
  int32_t ScanUp(int32_t i, int32_t j, int32_t p) {
    for (int32_t near = 0; i < j; ++i) {
      if (RankAt(i) > p) return i;
      if (Step() && ++near >= kNear) break;
    }
    if (i == j) return j;
    const int32_t k = tree.FirstAbove(i + 1, j - 1, p);
    return k == 0 ? j : k;
  }

  void ExchangeSort(int32_t lo, int32_t hi) {
    for (int32_t i = lo + 1; i <= hi; ++i) {
      for (int32_t k = i - 1; k >= lo; --k) {
        if (After(k, k + 1, false)) SwapEntries(k, k + 1);
      }
    }
  }

  // The pivot starts at lo and travels by exchanges until the two ends meet: scanning
  // down, the first record it belongs after changes places with it; scanning up, the
  // first record it belongs before. Segments of fewer than ten records get the exchange
  // sort. The smaller side is done first.
  void Quicksort(int32_t n) {
    budget = 2 * static_cast<int64_t>(n) * std::bit_width(static_cast<uint32_t>(n));
    std::vector<std::pair<int32_t, int32_t>> stack;
    int32_t lo = 1, hi = n;
    for (;;) {
      if (hi - lo >= 9) {
        const int32_t pivot = RankAt(lo);
        int32_t i = lo, j = hi;
        bool pivot_left = true;  // step a scans j down, step b scans i up
        while (j > i) {
          if (pivot_left) {
            j = ScanDown(i, j, pivot);
            if (j == i) break;
            SwapEntries(j, i);
            pivot_left = false;
            ++i;
          } else {
            i = ScanUp(i, j, pivot);
            if (i == j) break;
            SwapEntries(j, i);
            pivot_left = true;
            --j;
          }
        }
        const int32_t left_size = i - lo + 1, right_size = hi - i;
        if (left_size < right_size) {
          stack.emplace_back(i + 1, hi);
          hi = i;
        } else {
          stack.emplace_back(lo, i);
          lo = i + 1;
        }
        continue;
      }
      ExchangeSort(lo, hi);
      if (stack.empty()) return;
      std::tie(lo, hi) = stack.back();
      stack.pop_back();
    }
  }
};

// The big-endian integer of up to eight key bytes from `from` (zero past the key's end).
uint64_t KeyWord(const uint8_t* key, size_t width, size_t from) {
  if (from >= width) return 0;
  uint64_t word = 0;
  std::memcpy(&word, key + from, 8);  // within the key's neighbours or the spare bytes
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  const size_t have = width - from;
  return have >= 8 ? word : word & ~(~uint64_t{0} >> (8 * have));
}

// The dense ranks from items ordered by key, turned round for descending order.
template <typename Items, typename IndexOf, typename SameKey>
std::vector<int32_t> RanksOfSorted(const Items& items, bool descending, bool* all_differ,
                                   IndexOf index_of, SameKey same_key) {
  std::vector<int32_t> rank(items.size());
  int32_t r = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0 && !same_key(items[k - 1], items[k])) ++r;
    rank[index_of(items[k])] = descending ? -r : r;
  }
  *all_differ = static_cast<size_t>(r) + 1 == items.size();
  return rank;
}

// Sorts keys packed into 128-bit integers: dealt first into buckets by their top two bytes,
// then each bucket sorted on its own. The names of one folder spread over many buckets, so
// each sort is short.
template <typename Packed>
void SortPacked(std::vector<Packed>& items) {
  constexpr size_t kFewest = 256;  // below this one sort is as quick
  constexpr int kShift = 8 * sizeof(Packed) - 16;
  if (items.size() < kFewest) return std::sort(items.begin(), items.end());
  std::vector<uint32_t> start((size_t{1} << 16) + 1, 0);
  for (const Packed& p : items) ++start[static_cast<size_t>(p >> kShift) + 1];
  for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  std::vector<Packed> dealt(items.size());
  for (const Packed& p : items) dealt[next[static_cast<size_t>(p >> kShift)]++] = p;
  for (size_t b = 0; b + 1 < start.size(); ++b) {
    if (start[b + 1] - start[b] > 1) std::sort(dealt.begin() + start[b], dealt.begin() + start[b + 1]);
  }
  items = std::move(dealt);
}

// Dense ranks of the entries' key values, turned round for descending order. Keys of up
// to 13 bytes (a whole name with its length) are ordered as one 128-bit integer with the
// entry's index in its last three bytes; longer ones on their first sixteen bytes as two
// integers, and on the rest with memcmp.
std::vector<int32_t> Ranks(const Keys& keys, size_t n, bool descending, bool* all_differ) {
  constexpr size_t kPackedWidth = 13;
  constexpr size_t kIndexBits = 24;
  if (keys.width <= kPackedWidth && n < (size_t{1} << kIndexBits)) {
    using Packed = unsigned __int128;
    std::vector<Packed> items(n);
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* key = keys.Of(static_cast<int32_t>(k));
      items[k] = Packed{KeyWord(key, keys.width, 0)} << 64 | KeyWord(key, keys.width, 8) | k;
    }
    SortPacked(items);
    return RanksOfSorted(
        items, descending, all_differ,
        [](Packed p) { return static_cast<int32_t>(p & ((Packed{1} << kIndexBits) - 1)); },
        [](Packed a, Packed b) { return a >> kIndexBits == b >> kIndexBits; });
  }
  constexpr size_t kWords = 16;
  const size_t tail_width = keys.width > kWords ? keys.width - kWords : 0;
  struct Item {
    uint64_t high, low;
    int32_t index;
  };
  std::vector<Item> items(n);
  for (size_t k = 0; k < items.size(); ++k) {
    const uint8_t* key = keys.Of(static_cast<int32_t>(k));
    items[k] = {KeyWord(key, keys.width, 0), KeyWord(key, keys.width, 8), static_cast<int32_t>(k)};
  }
  auto compare = [&](const Item& a, const Item& b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return tail_width == 0
               ? 0
               : std::memcmp(keys.Of(a.index) + kWords, keys.Of(b.index) + kWords, tail_width);
  };
  std::sort(items.begin(), items.end(),
            [&](const Item& a, const Item& b) { return compare(a, b) < 0; });
  return RanksOfSorted(
      items, descending, all_differ, [](const Item& i) { return i.index; },
      [&](const Item& a, const Item& b) { return compare(a, b) == 0; });
}

// Two entries' compared values: the order of their keys' bytes (a text before any that
// goes on from it), or of their numbers.
int CompareEntries(const bbs::FileEntryView& a, const bbs::FileEntryView& b, SortKey key) {
  if (!IsTextKey(key)) {
    const uint16_t x = NumberOf(a, key), y = NumberOf(b, key);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return TextOf(a, key).substr(0, 255).compare(TextOf(b, key).substr(0, 255));
}

// Whether the entries are in order, and whether in reverse order (equal neighbours allowed
// in both), told from the records themselves: a list already in order costs no keys.
struct Lie {
  bool in_order = true, reversed = true;
};
template <typename ViewAt>
Lie LieOf(size_t n, SortKey key, bool descending, ViewAt view_at) {
  Lie lie;
  if (n < 2) return lie;
  bbs::FileEntryView next = view_at(0);
  for (size_t k = 0; k + 1 < n && (lie.in_order || lie.reversed); ++k) {
    const bbs::FileEntryView here = next;
    next = view_at(k + 1);
    int c = CompareEntries(here, next, key);
    if (descending) c = -c;
    if (c > 0) lie.in_order = false;
    if (c < 0) lie.reversed = false;
  }
  return lie;
}

// The method over the keys of the entries, whose lie is known.
SortRun SortByKeys(const Keys& keys, size_t count, bool descending, bool reversed,
                   const SortHooks& hooks) {
  Sorter s;
  const auto n = static_cast<int32_t>(count);
  const auto done = [&] {
    s.run.order.assign(s.at.begin() + 1, s.at.end());
    if (hooks.with_order) hooks.with_order(s.run.order);
    return std::move(s.run);
  };
  s.at.resize(count + 1);
  for (int32_t k = 1; k <= n; ++k) s.at[k] = k - 1;
  bool all_differ = false;
  s.rank = Ranks(keys, count, descending, &all_differ);
  s.ranked.resize(count + 1);
  for (int32_t k = 1; k <= n; ++k) s.ranked[k] = s.rank[k - 1];
  if (reversed) {
    s.run.method = SortMethod::kReverse;
    s.Reverse(n);
    return done();
  }
  int32_t p = n - 1;
  while (p >= 1 && s.Before(p, p + 1, true)) --p;
  if (static_cast<double>(p) / n < 0.15) {
    s.run.method = SortMethod::kFrontInsertion;
    s.FrontInsertion(n, p);
    return done();
  }
  s.run.method = SortMethod::kQuicksort;
  if (!all_differ || !hooks.with_order) {
    s.Quicksort(n);
    return done();
  }
  // Keys that all differ have one order, the ranks' own: the caller gets it at once, and
  // the quicksort's moves, wanted only for their count, are made meanwhile on a thread of
  // their own.
  std::vector<int32_t> order(count);
  for (int32_t i = 0; i < n; ++i) order[descending ? n - 1 + s.rank[i] : s.rank[i]] = i;
  {
    std::jthread counter;
    if (hooks.count_exchanges) {
      counter = std::jthread([&s, n] {
        // Behind the caller's work, which waits for the count only at its end.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        s.Quicksort(n);
      });
    }
    hooks.with_order(order);
  }
  s.run.order = std::move(order);
  return std::move(s.run);
}

// The method over n entries, entry k seen through view_at(k).
template <typename ViewAt>
SortRun SortViews(size_t n, SortKey key, bool descending, ViewAt view_at, size_t longest_name,
                  const SortHooks& hooks) {
  const Lie lie = LieOf(n, key, descending, view_at);
  if (lie.in_order) {
    SortRun run;
    run.order.resize(n);
    for (size_t k = 0; k < n; ++k) run.order[k] = static_cast<int32_t>(k);
    if (hooks.with_order) hooks.with_order(run.order);
    return run;
  }
  if (hooks.before_moves) hooks.before_moves();
  return SortByKeys(KeysOf(n, key, view_at, longest_name), n, descending, lie.reversed, hooks);
}

}  // namespace

SortRun SortEntries(const std::vector<bbs::FileEntry>& entries, SortKey key, bool descending) {
  return SortViews(entries.size(), key, descending,
                   [&](size_t k) {
                     const bbs::FileEntry& e = entries[k];
                     return bbs::FileEntryView{e.FileName, e.Description, e.UploadedBy, e.Downloads,
                                               e.Blocks,   e.UploadDay,   e.FilePoints};
                   },
                   0, {});
}

SortRun SortRecords(const uint8_t* records, int32_t n, SortKey key, bool descending,
                    const SortHooks& hooks) {
  return SortViews(
      static_cast<size_t>(std::max(n, 0)), key, descending,
      [&](size_t k) { return bbs::ViewFileEntry(records + k * bbs::kFileEntrySize); },
      bbs::kFileNameLength, hooks);
}

}  // namespace filelist
