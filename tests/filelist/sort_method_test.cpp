// The sorting method: which way it chooses, and that its order (ties included) is the one
// the record-by-record method leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "filelist/sort.h"

namespace filelist {
namespace {

// Only the name, block count and day are set; every other field keeps the FileEntry default, so
// those keys tie across all entries built here.
bbs::FileEntry Entry(const std::string& name, uint16_t blocks = 0, uint16_t day = 0) {
  bbs::FileEntry e;
  e.FileName = name;
  e.Blocks = blocks;
  e.UploadDay = day;
  return e;
}

// run.order holds 0-based positions into entries, the same vector that was sorted, in sorted
// order; the result lists the names at those positions.
std::vector<std::string> NamesInOrder(const std::vector<bbs::FileEntry>& entries,
                                      const SortRun& run) {
  std::vector<std::string> names;
  for (int32_t i : run.order) names.push_back(entries[i].FileName);
  return names;
}

// ---- A plain model: the method as it runs on the file, one whole record at a time ----

struct Model {
  // Slot 0 is a blank that Run never reads: Run indexes 1..n, so callers insert an empty entry at
  // the front before filling rec.
  std::vector<bbs::FileEntry> rec;  // rec[1..n]
  SortKey key;
  bool descending;

  // Text keys compare byte by byte as unsigned values, and a shorter prefix sorts first ("AB"
  // before "ABC", 'A'=65 before 'a'=97). kExt takes the three bytes after position 9 of the padded
  // name ("A       .ARJ" gives "ARJ"). A name of nine bytes or fewer gets an empty extension,
  // which sorts before every other.
  int Compare(const bbs::FileEntry& a, const bbs::FileEntry& b) const {
    auto text = [](const std::string& x, const std::string& y) {
      for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (x[i] != y[i]) return static_cast<uint8_t>(x[i]) < static_cast<uint8_t>(y[i]) ? -1 : 1;
      }
      return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    };
    auto num = [](unsigned x, unsigned y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (key) {
      case SortKey::kName:
        return text(a.FileName, b.FileName);
      case SortKey::kDescription:
        return text(a.Description, b.Description);
      case SortKey::kOwner:
        return text(a.UploadedBy, b.UploadedBy);
      case SortKey::kExt:
        return text(a.FileName.size() > 9 ? a.FileName.substr(9, 3) : "",
                    b.FileName.size() > 9 ? b.FileName.substr(9, 3) : "");
      case SortKey::kSize:
        return num(a.Blocks, b.Blocks);
      case SortKey::kDate:
        return num(a.UploadDay, b.UploadDay);
      case SortKey::kDownloads:
        return num(a.Downloads, b.Downloads);
      case SortKey::kPoints:
        return num(a.FilePoints, b.FilePoints);
    }
    // Reached only for a key value outside the switch, which then counts as a tie.
    return 0;
  }
  // Descending negates the comparison. eq decides whether equal keys count, and the strict forms
  // are what keep ties where they are during the exchanges below.
  bool After(int i, int j, bool eq) const {
    int c = Compare(rec[i], rec[j]);
    if (descending) c = -c;
    return c > 0 || (eq && c == 0);
  }
  bool Before(int i, int j, bool eq) const {
    int c = Compare(rec[i], rec[j]);
    if (descending) c = -c;
    return c < 0 || (eq && c == 0);
  }
  void Swap(int i, int j) { std::swap(rec[i], rec[j]); }

  // Picks one of four ways. It does nothing when every pair is already in order, ties allowed;
  // zero, one or all-equal records land here because in_order is tested first. It reverses when
  // every pair is in reverse order. It does a front insertion when few leading records are out of
  // place, and otherwise partitions.
  void Run() {
    const int n = static_cast<int>(rec.size()) - 1;
    bool in_order = true, reversed = true;
    for (int k = 1; k <= n - 1; ++k) {
      if (!After(k, k + 1, true)) reversed = false;
      if (!Before(k, k + 1, true)) in_order = false;
    }
    if (in_order) return;
    if (reversed) {
      // For six records this swaps (1,6), (2,5) and (3,4), three exchanges. Equal keys come out in
      // the reverse of their old relative order, and that is the tie order the real method must
      // match.
      for (int k = 1; k <= n / 2; ++k) Swap(k, n - k + 1);
      return;
    }
    // p stops at the last pair out of order, so records p+1..n are already sorted. With "F999",
    // "F001", "F151" in front of 100 sorted names, p is 3, and 3/103 is about 0.03, under 0.15.
    int p = n - 1;
    while (p >= 1 && Before(p, p + 1, true)) --p;
    if (double(p) / n < 0.15) {
      for (int t = 0; t < p; ++t) {
        // After t passes the sorted tail starts at p+1-t. The search stops at the first record not
        // below rec[1], so the inserted record goes ahead of any records whose key equals its own.
        int j = p + 1 - t;
        while (j <= n && !Before(1, j, true)) ++j;
        bbs::FileEntry taken = rec[1];
        // Shifts rec[2..j-1] down one place and drops the taken record into the gap, so the front
        // shrinks by one each pass.
        for (int m = 2; m <= j - 1; ++m) rec[m - 1] = rec[m];
        rec[j - 1] = taken;
      }
      return;
    }
    // Holds the (lo, hi) ranges still to sort. Ranges of ten or more records are partitioned, and
    // shorter ones are finished by adjacent exchanges.
    std::vector<std::pair<int, int>> stack;
    int lo = 1, hi = n;
    for (;;) {
      if (hi - lo >= 9) {
        // The pivot starts at rec[lo]. step_a scans j down for a record strictly below it and
        // swaps the pivot to j. step_b scans i up for one strictly above it and swaps the pivot
        // back to i. When i meets j the pivot sits at i, with nothing greater to its left and
        // nothing smaller to its right.
        int i = lo, j = hi;
      step_a:
        while (j > i) {
          if (After(i, j, false)) {
            Swap(j, i);
            goto step_b;
          }
          --j;
        }
        goto step_c;
      step_b:
        ++i;
        while (j > i) {
          if (Before(j, i, false)) {
            Swap(j, i);
            --j;
            goto step_a;
          }
          ++i;
        }
      step_c:
        // The larger side goes on the stack and the smaller is sorted next; the left side keeps
        // the pivot.
        if (i - lo + 1 < hi - i) {
          stack.push_back({i + 1, hi});
          hi = i;
        } else {
          stack.push_back({lo, i});
          lo = i + 1;
        }
        continue;
      }
      // For each i, one downward pass of strict adjacent swaps moves rec[i] into place. Because
      // equal neighbours are never swapped, ties keep their order.
      for (int i = lo + 1; i <= hi; ++i) {
        for (int k = i - 1; k >= lo; --k) {
          if (After(k, k + 1, false)) Swap(k, k + 1);
        }
      }
      // The sort is finished when no range is left; otherwise it goes on with the last one pushed.
      if (stack.empty()) return;
      lo = stack.back().first;
      hi = stack.back().second;
      stack.pop_back();
    }
  }
};

// Each case pins both the method chosen and its count of exchanges and insertions.
TEST(SortMethod, ChoosesTheCheapestWay) {
  std::vector<bbs::FileEntry> sizes;
  // 90, 70, 70, 50, 30, 10 never rises, tie included. Sorted descending it is already in order,
  // and sorted ascending it is a reversal of six records, three exchanges.
  for (uint16_t b : {90, 70, 70, 50, 30, 10}) sizes.push_back(Entry("F" + std::to_string(b), b));

  std::vector<bbs::FileEntry> names;
  char buffer[16];
  // Even numbers 000..198 in padded form, already in name order. Each insert goes to the front, so
  // the file starts "F999", "F001", "F151".
  for (int i = 0; i < 100; ++i) {
    std::snprintf(buffer, sizeof buffer, "F%03d    .ZIP", i * 2);
    names.push_back(Entry(buffer));
  }
  for (const char* fresh : {"F151    .ZIP", "F001    .ZIP", "F999    .ZIP"}) {
    names.insert(names.begin(), Entry(fresh));
  }

  struct Case {
    const char* name;
    std::vector<bbs::FileEntry> entries;
    SortKey key;
    bool descending;
    SortMethod method;
    int64_t exchanges, insertions;
  };
  const std::vector<Case> cases = {
      {"no entries", {}, SortKey::kName, false, SortMethod::kNothing, 0, 0},
      {"one entry", {Entry("A")}, SortKey::kName, false, SortMethod::kNothing, 0, 0},
      {"descending sizes sorted descending", sizes, SortKey::kSize, true, SortMethod::kNothing, 0,
       0},
      {"descending sizes sorted ascending: reversed", sizes, SortKey::kSize, false,
       SortMethod::kReverse, 3, 0},
      {"3 new names in front of 100 in order", names, SortKey::kName, false,
       SortMethod::kFrontInsertion, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SortRun run = SortEntries(c.entries, c.key, c.descending);
    EXPECT_EQ(run.method, c.method);
    EXPECT_EQ(run.exchanges, c.exchanges);
    EXPECT_EQ(run.insertions, c.insertions);
    EXPECT_EQ(run.order.size(), c.entries.size());
  }

  // The front insertion must leave the names really sorted, not just report its counts.
  const std::vector<std::string> sorted =
      NamesInOrder(names, SortEntries(names, SortKey::kName, false));
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(SortMethod, KeysCompareAsStored) {
  // Upper case before lower case (65 < 97); spaces of the padded form before letters.
  const std::vector<bbs::FileEntry> names = {Entry("ab      .ZIP"), Entry("AB      .ZIP"),
                                             Entry("ABC     .ZIP"), Entry("A       .ARJ")};
  // Against "AB      .ZIP", the space (32) after "A" sorts before 'B'; likewise the space after
  // "AB" sorts before 'C'. All upper-case names come before "ab".
  EXPECT_EQ(
      NamesInOrder(names, SortEntries(names, SortKey::kName, false)),
      (std::vector<std::string>{"A       .ARJ", "AB      .ZIP", "ABC     .ZIP", "ab      .ZIP"}));
  // By extension, "ARJ" sorts before the three "ZIP" names.
  EXPECT_EQ(NamesInOrder(names, SortEntries(names, SortKey::kExt, false)).front(), "A       .ARJ");

  // Dates in 2000 and later have day number 0: they sort with the oldest.
  const std::vector<bbs::FileEntry> dates = {Entry("NEW94", 0, 3471), Entry("Y2K", 0, 0),
                                             Entry("OLD86", 0, 400)};
  // Ascending by day number gives 0, 400, 3471.
  EXPECT_EQ(NamesInOrder(dates, SortEntries(dates, SortKey::kDate, false)),
            (std::vector<std::string>{"Y2K", "OLD86", "NEW94"}));
  // Sorted descending, day 0 comes last.
  EXPECT_EQ(NamesInOrder(dates, SortEntries(dates, SortKey::kDate, true)).back(), "Y2K");
}

// Random files with many equal keys, in the shapes that lead to each method.
TEST(SortMethod, SameOrderAsTheRecordByRecordMethod) {
  // A fixed seed makes every round, and any failure it reports, repeat from run to run.
  std::mt19937 rng(1994);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const char* words[] = {"", "a", "ab", "abc", "B", "b", "ZZ", "\xE1x"};
  // Indexed by the numeric value of SortMethod; the last check expects each of the four values to
  // occur.
  int methods_seen[4] = {};
  for (int round = 0; round < 160; ++round) {
    // Between 150 and 399 records.
    const int n = 150 + pick(250);
    std::vector<bbs::FileEntry> entries;
    for (int i = 0; i < n; ++i) {
      bbs::FileEntry e;
      // Eight words times three suffixes give names with many ties.
      e.FileName = std::string(words[pick(8)]) + "     .Z" + std::to_string(pick(3));
      // In the first half names that all differ (a real folder's), which the method may
      // order from their ranks alone.
      if (round < 80) e.FileName = std::string(words[pick(8)]) + std::to_string(i) + ".Z";
      e.Description = words[pick(8)];
      e.UploadedBy = words[pick(4)];
      // Every key field takes only a few values, so equal keys are common for every key.
      e.Blocks = static_cast<uint16_t>(pick(6) * 1000);
      e.UploadDay = static_cast<uint16_t>(pick(5));
      e.Downloads = static_cast<uint16_t>(pick(3) * 30000);
      e.FilePoints = static_cast<uint8_t>(pick(4));
      // No key compares UploadDate, so it serves as each record's identity when positions are
      // checked.
      e.UploadDate = std::to_string(i);  // identity of the record
      entries.push_back(e);
    }
    // Keys 1 to 8 cycle each round. Direction flips every 8 rounds, and shape every 16: 0 random,
    // 1 a few moved to the front, 2 reversed, 3 three swaps, 4 sorted as is. The first and second
    // halves each cover every shape.
    const auto key = static_cast<SortKey>(1 + round % 8);
    const bool descending = (round / 8) % 2;
    const int shape = (round / 16) % 5;
    Model model{{}, key, descending};
    if (shape > 0) {
      // Put the entries in order first, then disturb them: a few in front, reversed, or
      // a handful swapped in place.
      model.rec = entries;
      model.rec.insert(model.rec.begin(), bbs::FileEntry{});
      // A copy is sorted by the model, so "sorted" means the model's order with its own tie order.
      Model sorted = model;
      sorted.Run();
      entries.assign(sorted.rec.begin() + 1, sorted.rec.end());
      // Moves the last 1 to n/8 records to the front. For n=200 that is at most 25, about 12.5%,
      // under the 0.15 bound.
      if (shape == 1) std::rotate(entries.begin(), entries.end() - 1 - pick(n / 8), entries.end());
      if (shape == 2) std::reverse(entries.begin(), entries.end());
      if (shape == 3) {
        for (int s = 0; s < 3; ++s) std::swap(entries[pick(n)], entries[pick(n)]);
      }
    }
    // The model's result on the disturbed entries is the order SortEntries must reproduce,
    // position by position.
    model.rec = entries;
    model.rec.insert(model.rec.begin(), bbs::FileEntry{});
    model.Run();

    const SortRun run = SortEntries(entries, key, descending);
    ++methods_seen[static_cast<int>(run.method)];
    ASSERT_EQ(run.order.size(), entries.size());
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(entries[run.order[k]].UploadDate, model.rec[k + 1].UploadDate)
          << "round " << round << " position " << k;
    }

    // Over the records as the file holds them, with the hooks the file sort uses: the same
    // run, the order handed over once, the moves announced only when there are any.
    std::vector<uint8_t> records;
    // Lays the entries out back to back in their encoded record form, as the file holds them.
    for (const auto& e : entries) {
      const auto raw = bbs::EncodeFileEntry(e);
      records.insert(records.end(), raw.begin(), raw.end());
    }
    int announced = 0, handed = 0;
    std::vector<int32_t> handed_order;
    SortHooks hooks;
    hooks.before_moves = [&] { ++announced; };
    hooks.with_order = [&](const std::vector<int32_t>& order) {
      ++handed;
      handed_order = order;
    };
    const SortRun hooked = SortRecords(records.data(), n, key, descending, hooks);
    EXPECT_EQ(hooked.order, run.order) << "round " << round;
    EXPECT_EQ(handed_order, run.order) << "round " << round;
    EXPECT_EQ(handed, 1);
    // The before_moves hook fires once, and only when the method moves something.
    EXPECT_EQ(announced, run.method == SortMethod::kNothing ? 0 : 1);
    EXPECT_EQ(hooked.method, run.method);
    EXPECT_EQ(hooked.exchanges, run.exchanges) << "round " << round;
    EXPECT_EQ(hooked.insertions, run.insertions);
  }
  // Across the rounds every method must have been chosen at least once, so each path was compared
  // with the model.
  for (int m = 0; m < 4; ++m) EXPECT_GT(methods_seen[m], 0) << "method " << m;
}

}  // namespace
}  // namespace filelist
