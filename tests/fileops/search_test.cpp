// Finding entries and duplicates over every area: the name and word rules, and the walk
// over a small BBS with a free slot, a missing list, an unreadable one and files on disk.
#include "fileops/search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bbs/folder_sizes.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "filelist/load_fixture.h"
#include "support/testing.h"

namespace fileops {
namespace {

using testing_support::AreaSpec;
using testing_support::DirBytes;
using testing_support::MakeEntry;

TEST(SearchRules, NamePatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"*.ZIP", "TOOLS.ZIP", true},
      {"*.zip", "tools.zip", true},  // any case, on both sides
      {"*.ZIP", "TOOLS.ARJ", false},
      {"*.ZIP", "TOOLS.ZIPX", false},  // a pattern with wildcards is the whole name
      {"T?OLS.*", "TOOLS.ZIP", true},
      {"T?OLS.*", "TOLS.ZIP", false},
      {"too", "TOOLS.ZIP", true},  // no wildcard: the names that start with it
      {"OLS", "TOOLS.ZIP", false},
      {"TOOLS.ZIP", "TOOLS.ZIP", true},
      {"*OO*", "DOOM.ZIP", true},
      {"A*B*C", "AXBYC", true},
      {"A*B*C", "AXBYCD", false},
      {"*.*", "README", true},  // a name without extension answers to ".*" and "."
      {"README.*", "README", true},
      {"*.", "README", true},
      {"*.", "TOOLS.ZIP", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"  *.ZIP ", "X.ZIP", true},  // blanks around what was typed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameMatches(NamePattern(c.pattern).pattern, c.name), c.found)
        << c.pattern << " / " << c.name;
  }
}

TEST(SearchRules, StoredNamesAndTypedText) {
  EXPECT_EQ(bbs::DiskName("FILES   .BBS"), "FILES.BBS");
  EXPECT_EQ(bbs::DiskName("README  .   "), "README");
  EXPECT_EQ(bbs::DiskName("README      "), "README");

  const FindQuery words = ParseFindText("\"great  Game\"");
  EXPECT_TRUE(words.by_description);
  EXPECT_EQ(words.words, (std::vector<std::string>{"GREAT", "GAME"}));
  EXPECT_EQ(ParseFindText("\"space").words, std::vector<std::string>{"SPACE"});
  const FindQuery name = ParseFindText(" doom*.zip ");
  EXPECT_FALSE(name.by_description);
  EXPECT_EQ(name.pattern, "DOOM*.ZIP");

  EXPECT_TRUE(DescriptionHasWords({"GAME", "GREAT"}, "A great game of space"));
  EXPECT_FALSE(DescriptionHasWords({"GAME", "DOOM"}, "A great game of space"));
  EXPECT_FALSE(DescriptionHasWords({}, "anything"));
}

// Areas: 0 Utilities (record 0), a free slot (record 1), 1 Games (record 2), 2 Empty
// (record 3, no list), 3 Broken (record 4, its list a folder). Utilities lists TOOLS.ZIP
// twice and README, whose file is missing; Games lists DOOM.ZIP and COPY1.ZIP with the
// bytes of TOOLS.ZIP, README with other bytes of GAME.ARJ's size, and two empty files.
class SearchTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    bbs::ResetRunState();
    bbs::ChangeRunFacts([](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    WriteHostFile("PLX/FBOARDS.DAT",
                  testing_support::FboardsBytes({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"},
                                                 {"", "", ""},
                                                 {"Games", "GAMES", "C:\\FILES\\GAMES\\"},
                                                 {"Empty", "EMPTY", "C:\\FILES\\EMPTY\\"},
                                                 {"Broken", "BROKEN", "C:\\FILES\\BROKEN\\"}}));
    WriteHostFile("FILES/UTILS/UTILS.DIR", DirBytes({Entry("TOOLS.ZIP", "Disk tools", "01/02/93"),
                                                     Entry("README", "Read me first"),
                                                     Entry("TOOLS.ZIP", "Disk tools again"),
                                                     Entry("GAME.ARJ", "A great game of space")}));
    WriteHostFile("FILES/GAMES/GAMES.DIR",
                  DirBytes({Entry("DOOM.ZIP", "Shareware shooter GAME"), Entry("COPY1.ZIP", "."),
                            Entry("README", "What is here"), Entry("EMPTY1.TXT", "."),
                            Entry("EMPTY2.TXT", ".")}));
    std::filesystem::create_directories(Host("FILES/EMPTY"));
    std::filesystem::create_directories(Host("FILES/BROKEN/BROKEN.DIR"));
    const std::string tools(1000, 'T');
    WriteHostFile("FILES/UTILS/TOOLS.ZIP", tools);
    WriteHostFile("FILES/UTILS/GAME.ARJ", std::string(500, 'G'));
    WriteHostFile("FILES/GAMES/DOOM.ZIP", tools);
    WriteHostFile("FILES/GAMES/COPY1.ZIP", tools);
    WriteHostFile("FILES/GAMES/README", std::string(500, 'R'));
    WriteHostFile("FILES/GAMES/EMPTY1.TXT", "");
    WriteHostFile("FILES/GAMES/EMPTY2.TXT", "");
  }
  static bbs::FileEntry Entry(const std::string& name, const std::string& description,
                              const std::string& date = "07/04/94") {
    return MakeEntry(bbs::PadFileName(name), description, 0, date);
  }
};

// "area:record name" for each entry, to compare whole results at once.
template <typename T>
std::vector<std::string> Where(const std::vector<T>& entries) {
  std::vector<std::string> out;
  for (const EntryRef& e : entries) {
    out.push_back(std::to_string(e.area) + ":" + std::to_string(e.record) + " " + e.name);
  }
  return out;
}

TEST_F(SearchTest, FindsByNameAndByWordsInAreaOrder) {
  std::vector<int> shown;
  const FindResult zips =
      FindEntries(NamePattern("*.zip"), [&](const SearchProgress& p) { shown.push_back(p.area); });
  EXPECT_EQ(zips.error, 0);
  EXPECT_EQ(Where(zips.matches), (std::vector<std::string>{"0:1 TOOLS.ZIP", "0:3 TOOLS.ZIP",
                                                           "1:1 DOOM.ZIP", "1:2 COPY1.ZIP"}));
  const FoundEntry& first = zips.matches.front();
  EXPECT_EQ(first.area_record, 0);
  EXPECT_EQ(first.area_name, "Utilities");
  EXPECT_EQ(first.size, 1000);
  EXPECT_EQ(first.description, "Disk tools");
  EXPECT_EQ(first.date, "01/02/93");
  EXPECT_EQ(zips.matches[2].area_record, 2);  // the free slot before Games
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(zips.areas, 4);
  EXPECT_EQ(zips.entries, 9);
  // The missing list is no failure; the unreadable one is, and the others were searched.
  ASSERT_EQ(zips.failures.size(), 1u);
  EXPECT_EQ(zips.failures[0].area, 3);
  EXPECT_EQ(zips.failures[0].file, "C:\\FILES\\BROKEN\\BROKEN.DIR");

  const FindResult readme = FindEntries(NamePattern("read"));
  EXPECT_EQ(Where(readme.matches), (std::vector<std::string>{"0:2 README", "1:3 README"}));
  EXPECT_EQ(readme.matches[0].size, -1);  // not on disk
  EXPECT_EQ(readme.matches[1].size, 500);

  const FindResult game = FindEntries(DescriptionWords({"game"}));
  EXPECT_EQ(Where(game.matches), (std::vector<std::string>{"0:4 GAME.ARJ", "1:1 DOOM.ZIP"}));
  EXPECT_TRUE(FindEntries(DescriptionWords({"game", "great"})).matches.size() == 1);
  EXPECT_TRUE(FindEntries(NamePattern("")).matches.empty());
}

TEST_F(SearchTest, SizesOfManyHitsInOneArea) {
  // Past the first hits of an area the folder is read once: the sizes stay those of the
  // files, a lower-case stored name included.
  std::vector<bbs::FileEntry> entries;
  for (int i = 1; i <= 30; ++i) {
    const std::string name = (i == 25 ? "z" : "Z") + std::to_string(100 + i) + ".ZIP";
    entries.push_back(Entry(name, "."));
    if (i % 2 == 1) WriteHostFile("FILES/GAMES/" + name, std::string(i, 'x'));
  }
  WriteHostFile("FILES/GAMES/GAMES.DIR", DirBytes(entries));
  const FindResult found = FindEntries(NamePattern("z1"));
  ASSERT_EQ(found.matches.size(), 30u);
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(found.matches[i - 1].size, i % 2 == 1 ? i : -1) << i;
  }
}

TEST_F(SearchTest, AListCutShortEndsAtItsLastWholeRecord) {
  // The BBS appending: half a record after the last whole one.
  std::string bytes = DirBytes({Entry("A.ZIP", "."), Entry("B.ZIP", ".")});
  bytes += bytes.substr(bbs::kFileEntrySize, 60);
  WriteHostFile("FILES/UTILS/UTILS.DIR", bytes);
  const FindResult found = FindEntries(NamePattern("*"));
  EXPECT_EQ(Where(found.matches).front(), "0:1 A.ZIP");
  EXPECT_EQ(found.entries, 2 + 5);
}

TEST_F(SearchTest, NameDuplicatesInOneListAndAcrossAreas) {
  const DupesResult dupes = FindNameDuplicates();
  ASSERT_EQ(dupes.groups.size(), 2u);
  EXPECT_EQ(Where(dupes.groups[0].entries),
            (std::vector<std::string>{"0:1 TOOLS.ZIP", "0:3 TOOLS.ZIP"}));
  EXPECT_EQ(Where(dupes.groups[1].entries), (std::vector<std::string>{"0:2 README", "1:3 README"}));
  EXPECT_EQ(dupes.groups[1].entries[1].area_record, 2);
  EXPECT_EQ(dupes.failures.size(), 1u);
}

TEST_F(SearchTest, NameDuplicatesIgnoreCaseAndKeepTheStoredSpelling) {
  WriteHostFile("FILES/GAMES/GAMES.DIR", DirBytes({Entry("tools.zip", ".")}));
  const DupesResult dupes = FindNameDuplicates();
  ASSERT_EQ(dupes.groups.size(), 1u);
  EXPECT_EQ(Where(dupes.groups[0].entries),
            (std::vector<std::string>{"0:1 TOOLS.ZIP", "0:3 TOOLS.ZIP", "1:1 tools.zip"}));
}

TEST_F(SearchTest, ContentDuplicatesWhateverTheirNames) {
  const DupesResult dupes = FindContentDuplicates();
  // The same bytes under three names (TOOLS.ZIP listed twice); README has GAME.ARJ's size
  // but not its bytes, the empty files are left out, the missing README is counted.
  ASSERT_EQ(dupes.groups.size(), 1u);
  EXPECT_EQ(Where(dupes.groups[0].entries),
            (std::vector<std::string>{"0:1 TOOLS.ZIP", "0:3 TOOLS.ZIP", "1:1 DOOM.ZIP",
                                      "1:2 COPY1.ZIP"}));
  EXPECT_EQ(dupes.groups[0].entries[2].size, 1000);
  EXPECT_EQ(dupes.missing, 1);
  EXPECT_EQ(dupes.compared, 5);  // three of 1000 bytes, two of 500
  EXPECT_EQ(dupes.failures.size(), 1u);
}

TEST_F(SearchTest, ContentDuplicatesTellFilesOfOneSizeApartByEveryByte) {
  std::string other(1000, 'T');
  other[999] = 'X';  // the last byte only
  WriteHostFile("FILES/GAMES/COPY1.ZIP", other);
  const DupesResult dupes = FindContentDuplicates();
  ASSERT_EQ(dupes.groups.size(), 1u);
  EXPECT_EQ(Where(dupes.groups[0].entries),
            (std::vector<std::string>{"0:1 TOOLS.ZIP", "0:3 TOOLS.ZIP", "1:1 DOOM.ZIP"}));
}

}  // namespace
}  // namespace fileops
