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

KeyValue KeyOf(const app::FileEntry& entry, SortKey key) {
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

struct Sorter {
  std::vector<KeyValue> keys;  // by input index
  bool text = false;
  bool descending = false;
  std::vector<int32_t> at;  // at[k]: input index at position k, positions 1..n (at[0] unused)
  SortRun run;

  // Comparison of the entries at positions i and j in the chosen direction.
  int Compare(int32_t i, int32_t j) const {
    const KeyValue& a = keys[at[i]];
    const KeyValue& b = keys[at[j]];
    int c = text ? CompareText(a.text, b.text) : (a.number < b.number ? -1 : a.number > b.number);
    return descending ? -c : c;
  }
  bool After(int32_t i, int32_t j, bool or_equal) const {
    const int c = Compare(i, j);
    return c > 0 || (or_equal && c == 0);
  }
  bool Before(int32_t i, int32_t j, bool or_equal) const {
    const int c = Compare(i, j);
    return c < 0 || (or_equal && c == 0);
  }
  void SwapEntries(int32_t i, int32_t j) {
    std::swap(at[i], at[j]);
    ++run.exchanges;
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

  bool AllEqual(int32_t lo, int32_t hi) const {
    for (int32_t k = lo + 1; k <= hi; ++k) {
      if (Compare(lo, k) != 0) return false;
    }
    return true;
  }

  void ExchangeSort(int32_t lo, int32_t hi) {
    for (int32_t i = lo + 1; i <= hi; ++i) {
      for (int32_t k = i - 1; k >= lo; --k) {
        if (After(k, k + 1, false)) SwapEntries(k, k + 1);
      }
    }
  }

  // The pivot starts at lo and travels by exchanges until the two ends meet; segments of
  // fewer than ten records get the exchange sort. The smaller side is done first.
  void Quicksort(int32_t n) {
    std::vector<std::pair<int32_t, int32_t>> stack;
    int32_t lo = 1, hi = n;
    for (;;) {
      if (hi - lo >= 9 && AllEqual(lo, hi)) {
        // The method makes no exchange in a segment of equal keys: it only peels one
        // record off per partition, which would cost a quadratic number of comparisons.
        lo = hi + 1;
      }
      if (hi - lo >= 9) {
        int32_t i = lo, j = hi;
        bool pivot_left = true;  // step a scans j down, step b scans i up
        while (j > i) {
          if (pivot_left) {
            if (After(i, j, false)) {
              SwapEntries(j, i);
              pivot_left = false;
              ++i;
            } else {
              --j;
            }
          } else {
            if (Before(j, i, false)) {
              SwapEntries(j, i);
              pivot_left = true;
              --j;
            } else {
              ++i;
            }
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

}  // namespace

SortRun SortEntries(const std::vector<app::FileEntry>& entries, SortKey key, bool descending) {
  Sorter s;
  const auto n = static_cast<int32_t>(entries.size());
  s.text = IsTextKey(key);
  s.descending = descending;
  s.keys.reserve(entries.size());
  for (const auto& entry : entries) s.keys.push_back(KeyOf(entry, key));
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
