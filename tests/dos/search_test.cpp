// Directory search: DOS wildcards, the attribute rule, "." and "..", names DOS cannot
// see, and symbolic links.
#include <filesystem>

#include "dos/dos.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;

class SearchTest : public testing_support::DosTest {
 protected:
  // The names found, joined by blanks, or "error N".
  std::string Names(std::string_view pattern, uint8_t attr, int* passed = nullptr) {
    std::vector<dos::SearchRec> found;
    // A nonzero return is reported on its own, as "error 18" for example, and the vector's
    // contents are not shown.
    if (int e = dos::FindFiles(pattern, attr, found, passed)) return "error " + std::to_string(e);
    std::string out;
    // Names are joined in the order FindFiles returns them, so each expected string also fixes
    // that order: dot entries first, then names sorted.
    for (const auto& rec : found) out += (out.empty() ? "" : " ") + rec.name;
    return out;
  }
};

TEST(WildcardMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "FILES.BBS", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*", "README", true},
      {"*", "FILES.BBS", false},
      {"*.", "README", true},
      {"*.ZIP", "A.ZIP", true},
      {"*.ZIP", "A.ZI", false},
      {"*.zip", "a.Zip", true},
      {"X?.DAT", "XA.DAT", true},
      {"X?.DAT", "X.DAT", true},
      {"X?.DAT", "XAB.DAT", false},
      {"?.*", "A.TXT", true},
      {"?.*", "AB.TXT", false},
      {"A*B.*", "AXYZ.TXT", true},
      {"FILES.BBS", "FILES.BBS", true},
      {"FILES.BBS", "FILES.BB", false},
      {"*.B?", "X.B", true},
      {"*.B?", "X.BBS", false},
      {"???", "AB", true},
      {"..", "..", true},
      {"..", ".", false},
      {"*.ZIP", "..", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

// LOCKED.DAT is made read-only with 0444; LINKDIR and BROKEN.ZIP appear in no result below, while
// LINK.ZIP, a link to a file, is listed like a file.
TEST_F(SearchTest, AttributesAndDotEntries) {
  WriteHostFile("PLX/b.zip", "12345");
  WriteHostFile("PLX/A.TXT", "a");
  WriteHostFile("PLX/LOCKED.DAT", "x");
  fs::permissions(Host("PLX/LOCKED.DAT"), fs::perms(0444));
  fs::create_directories(Host("PLX/Sub"));
  fs::create_directories(Host("OUTSIDE"));
  fs::create_directory_symlink(Host("OUTSIDE"), Host("PLX/LINKDIR"));
  fs::create_symlink(Host("PLX/b.zip"), Host("PLX/LINK.ZIP"));
  fs::create_symlink(Host("PLX/NOTHERE"), Host("PLX/BROKEN.ZIP"));

  EXPECT_EQ(Names("C:\\PLX\\*.*", 0), "A.TXT B.ZIP LINK.ZIP LOCKED.DAT");
  // The read-only and archive bits do not narrow the search: the same four files come back as with
  // 0, and the lower-case folder name still resolves.
  EXPECT_EQ(Names("plx\\*.*", dos::kReadOnly | dos::kArchive), "A.TXT B.ZIP LINK.ZIP LOCKED.DAT");
  // The directory bit adds ".", ".." and the subfolder, listed as SUB although it was made as Sub.
  EXPECT_EQ(Names("PLX\\*.*", dos::kDirectory), ". .. A.TXT B.ZIP LINK.ZIP LOCKED.DAT SUB");
  // A bare * matches only names without an extension, so even with every attribute only the dot
  // entries and SUB remain.
  EXPECT_EQ(Names("PLX\\*", dos::kAnyFile), ". .. SUB");
  EXPECT_EQ(Names("*.*", dos::kDirectory), "OUTSIDE PLX");  // the root has no dot entries
  EXPECT_EQ(Names("PLX\\*.ZIP", 0), "B.ZIP LINK.ZIP");
  // A pattern without wildcards that names a folder finds that folder when the directory bit is
  // asked for.
  EXPECT_EQ(Names("PLX\\SUB", dos::kDirectory), "SUB");

  std::vector<dos::SearchRec> found;
  ASSERT_EQ(dos::FindFiles("PLX\\*.*", dos::kAnyFile, found), 0);
  for (const auto& rec : found) {
    // The read-only file carries archive too, folders and dot entries carry only the directory
    // bit, and every other file carries archive alone.
    uint8_t expected = rec.name == "LOCKED.DAT"                  ? dos::kArchive | dos::kReadOnly
                       : rec.name == "SUB" || rec.name[0] == '.' ? dos::kDirectory
                                                                 : dos::kArchive;
    EXPECT_EQ(rec.attr, expected) << rec.name;
    if (rec.name == "LINK.ZIP") {
      // Five is the length of b.zip's content, so the link is sized by its target.
      EXPECT_EQ(rec.size, 5);
    }
    EXPECT_NE(rec.time, 0u) << rec.name;
  }
}

// An existing folder with no match gives 18; a missing folder, a file used as a folder, a drive
// that is not mapped and a pattern ending in a backslash give 3; EMPTY turns from 3 to 18 once it
// is made.
TEST_F(SearchTest, NothingFoundAndMissingFolders) {
  WriteHostFile("PLX/A.TXT", "a");
  EXPECT_EQ(Names("PLX\\*.ZIP", 0), "error 18");
  EXPECT_EQ(Names("EMPTY\\*.*", 0), "error 3");
  EXPECT_EQ(Names("PLX\\A.TXT\\*.*", 0), "error 3");
  EXPECT_EQ(Names("Q:\\*.*", 0), "error 3");
  EXPECT_EQ(Names("PLX\\", dos::kAnyFile), "error 3");
  fs::create_directories(Host("EMPTY"));
  EXPECT_EQ(Names("EMPTY\\*.*", 0), "error 18");
}

// Of three spellings of one name only README.TXT is listed, and the long name and the two-dot name
// are skipped too, giving 4 skipped; passed starts at -1 so a count that is never written fails.
TEST_F(SearchTest, NamesDosCannotSeeArePassedOverAndCounted) {
  WriteHostFile("AREA/readme.txt", "1");
  WriteHostFile("AREA/README.TXT", "22");
  WriteHostFile("AREA/ReadMe.txt", "333");
  WriteHostFile("AREA/A Long Name.zip", "x");
  WriteHostFile("AREA/archive.tar.gz", "x");
  WriteHostFile("AREA/FILE.ZIP", "x");
  int passed = -1;
  EXPECT_EQ(Names("AREA\\*.*", dos::kAnyFile, &passed), ". .. FILE.ZIP README.TXT");
  EXPECT_EQ(passed, 4);
  std::vector<dos::SearchRec> found;
  ASSERT_EQ(dos::FindFiles("AREA\\README.TXT", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].size, 2);  // the spelling a lookup of README.TXT opens
}

// Patterns are read against the current DOS directory PLX: blanks padding the name part are
// dropped, a drive letter without a backslash means that drive's current folder, and .. climbs out
// and back.
TEST_F(SearchTest, PaddedPatternsAndCurrentDirectory) {
  WriteHostFile("PLX/FILES.BBS", "x");
  ASSERT_EQ(dos::ChangeDirectory("PLX"), 0);
  EXPECT_EQ(Names("FILES   .BBS", 0), "FILES.BBS");
  EXPECT_EQ(Names("C:*.BBS", 0), "FILES.BBS");
  EXPECT_EQ(Names("..\\PLX\\F*.*", 0), "FILES.BBS");
}

}  // namespace
