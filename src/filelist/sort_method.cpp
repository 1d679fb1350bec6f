// The sorting method over a permutation of the entries. It makes exactly the moves the
// record-by-record method makes on the file, so equal keys land where that method leaves
// them; only the cost of a move differs (an index instead of two records on disk).
#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "filelist/sort.h"

namespace filelist {
namespace {

// The compared value of one entry: a number, or a text compared byte by byte.
struct KeyValue {
  uint32_t number = 0;
  std::string_view text;
};

bool IsTextKey(SortKey key) {
  return key == SortKey::kName || key == SortKey::kDescription || key == SortKey::kOwner ||
         key == SortKey::kExt;
}

KeyValue KeyOf(const bbs::FileEntry& entry, SortKey key) {
  KeyValue value;
  switch (key) {
    case SortKey::kName:
      value.text = entry.FileName;
      break;
    case SortKey::kDescription:
      value.text = entry.Description;
      break;
    case SortKey::kOwner:
      value.text = entry.UploadedBy;
      break;
    case SortKey::kExt:
      // Characters 10 to 12 of the padded name.
      value.text =
          std::string_view(entry.FileName).substr(std::min<size_t>(9, entry.FileName.size()), 3);
      break;
    case SortKey::kSize:
      value.number = entry.Blocks;
      break;
    case SortKey::kDate:
      value.number = entry.UploadDay;
      break;
    case SortKey::kDownloads:
      value.number = entry.Downloads;
      break;
    case SortKey::kPoints:
      value.number = entry.FilePoints;
      break;
  }
  return value;
}

// Byte-wise on unsigned character codes; a prefix is smaller.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<uint8_t>(a[i]), cb = static_cast<uint8_t>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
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
  std::vector<int32_t> at;  // at[k]: input index at position k, positions 1..n (at[0] unused)
  RankTree tree;            // built for the quicksort only
  SortRun run;

  int32_t RankAt(int32_t k) const { return rank[at[k]]; }
  bool After(int32_t i, int32_t j, bool or_equal) const {
    return RankAt(i) > RankAt(j) || (or_equal && RankAt(i) == RankAt(j));
  }
  bool Before(int32_t i, int32_t j, bool or_equal) const {
    return RankAt(i) < RankAt(j) || (or_equal && RankAt(i) == RankAt(j));
  }
  void SwapEntries(int32_t i, int32_t j) {
    std::swap(at[i], at[j]);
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
  // front of the first entry it does not belong after. The tail stays in order, so the
  // forward scan of the method is a binary search here.
  void FrontInsertion(int32_t n, int32_t p) {
    for (int32_t t = 0; t < p; ++t) {
      const int32_t start = p + 1 - t;
      int32_t lo = start, hi = n + 1;  // first j in [start, n] with Before(1, j, or-equal)
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (Before(1, mid, true)) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      const int32_t j = lo;
      std::rotate(at.begin() + 1, at.begin() + 2, at.begin() + j);
      ++run.insertions;
    }
  }

  // The records next to the scan are looked at directly, since the next exchange is
  // usually near; past them the tree finds it.
  static constexpr int32_t kNear = 8;
  // Last position in (i, j] whose rank is below p (the pivot at i belongs after it); i
  // when there is none.
  int32_t ScanDown(int32_t i, int32_t j, int32_t p) const {
    for (int32_t steps = 0; j > i && steps < kNear; --j, ++steps) {
      if (RankAt(j) < p) return j;
    }
    if (j == i) return i;
    const int32_t k = tree.LastBelow(i + 1, j, p);
    return k == 0 ? i : k;
  }
  // First position in [i, j) whose rank is above p (the pivot at j belongs before it); j
  // when there is none.
  int32_t ScanUp(int32_t i, int32_t j, int32_t p) const {
    for (int32_t steps = 0; i < j && steps < kNear; ++i, ++steps) {
      if (RankAt(i) > p) return i;
    }
    if (i == j) return j;
    const int32_t k = tree.FirstAbove(i, j - 1, p);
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
    std::vector<int32_t> ranks(at.size());
    for (int32_t k = 1; k <= n; ++k) ranks[k] = RankAt(k);
    tree.Build(ranks);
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

// Dense ranks of the entries' key values, turned round for descending order.
std::vector<int32_t> Ranks(const std::vector<bbs::FileEntry>& entries, SortKey key,
                           bool descending) {
  const bool text = IsTextKey(key);
  std::vector<KeyValue> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries) keys.push_back(KeyOf(entry, key));
  auto compare = [&](int32_t a, int32_t b) {
    const KeyValue& x = keys[a];
    const KeyValue& y = keys[b];
    return text ? CompareText(x.text, y.text) : (x.number < y.number ? -1 : x.number > y.number);
  };
  std::vector<int32_t> by_value(entries.size());
  for (size_t k = 0; k < by_value.size(); ++k) by_value[k] = static_cast<int32_t>(k);
  std::sort(by_value.begin(), by_value.end(),
            [&](int32_t a, int32_t b) { return compare(a, b) < 0; });
  std::vector<int32_t> rank(entries.size());
  int32_t r = 0;
  for (size_t k = 0; k < by_value.size(); ++k) {
    if (k > 0 && compare(by_value[k - 1], by_value[k]) != 0) ++r;
    rank[by_value[k]] = descending ? -r : r;
  }
  return rank;
}

}  // namespace

SortRun SortEntries(const std::vector<bbs::FileEntry>& entries, SortKey key, bool descending) {
  Sorter s;
  const auto n = static_cast<int32_t>(entries.size());
  s.rank = Ranks(entries, key, descending);
  s.at.resize(entries.size() + 1);
  for (int32_t k = 1; k <= n; ++k) s.at[k] = k - 1;

  bool in_order = true, reversed = true;
  for (int32_t k = 1; k < n && (in_order || reversed); ++k) {
    if (!s.After(k, k + 1, true)) reversed = false;
    if (!s.Before(k, k + 1, true)) in_order = false;
  }
  if (in_order) {
    s.run.method = SortMethod::kNothing;
  } else if (reversed) {
    s.run.method = SortMethod::kReverse;
    s.Reverse(n);
  } else {
    int32_t p = n - 1;
    while (p >= 1 && s.Before(p, p + 1, true)) --p;
    if (static_cast<double>(p) / n < 0.15) {
      s.run.method = SortMethod::kFrontInsertion;
      s.FrontInsertion(n, p);
    } else {
      s.run.method = SortMethod::kQuicksort;
      s.Quicksort(n);
    }
  }
  s.run.order.assign(s.at.begin() + 1, s.at.end());
  return std::move(s.run);
}

}  // namespace filelist
