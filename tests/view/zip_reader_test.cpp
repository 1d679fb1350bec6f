// The ZIP reader on crafted archives and on archives made by zip, also through a pipe.
#include <gtest/gtest.h>

#include <fstream>

#include "view/archive_tools.h"

namespace {

using view::ReadResult;
using view_test::Bytes;
using view_test::DosDate;
using view_test::DosTime;

struct Member {
  std::string name{};
  uint32_t original = 1000, packed = 1000;
  uint16_t method = 0;
  uint16_t date = DosDate(1994, 3, 7), time = DosTime(13, 30);
  std::string extra{};
  bool descriptor = false;  // sizes 0 here, in a data descriptor and the central directory
  // When false, the descriptor is written without its PK 07 08 signature, so only the three 32-bit
  // fields (CRC, packed, original) follow the data.
  bool descriptor_signed = true;
  bool zip64 = false;  // sizes FFFFFFFFh, the real ones in a Zip64 extra block
};

// Local headers with their data, then a central directory and its end record.
std::string Zip(const std::vector<Member>& members) {
  // `b` collects the local headers and their data. `central` is built alongside and appended only
  // after the last member, so every local offset it records is already known.
  Bytes b, central;
  for (const Member& m : members) {
    // This is taken before the local header is written, because the central record must point at
    // the header's first byte.
    uint32_t offset = static_cast<uint32_t>(b.size());
    std::string extra = m.extra;
    if (m.zip64) {
      Bytes z;
      // Zip64 extra block: tag 1 and data size 16, then the original and packed sizes as 64-bit
      // values, each written as the low 32 bits followed by a zero high half.
      z.U16(1).U16(16).U32(m.original).U32(0).U32(m.packed).U32(0);
      extra += z.b;
    }
    uint32_t shown_packed = m.zip64 ? 0xFFFFFFFF : m.descriptor ? 0 : m.packed;
    uint32_t shown_original = m.zip64 ? 0xFFFFFFFF : m.descriptor ? 0 : m.original;
    // This is the 30-byte local header. Flag bit 3 (value 8) announces a data descriptor, and the
    // CRC is always 0.
    b.Text("PK\x03\x04").U16(20).U16(m.descriptor ? 8 : 0).U16(m.method).U16(m.time);
    b.U16(m.date).U32(0).U32(shown_packed).U32(shown_original);
    b.U16(static_cast<unsigned>(m.name.size())).U16(static_cast<unsigned>(extra.size()));
    // The data is `packed` zero bytes. The next local header therefore starts 30 + name + extra +
    // packed bytes later.
    b.Text(m.name).Text(extra).Zeros(m.packed);
    if (m.descriptor) {
      if (m.descriptor_signed) b.Text("PK\x07\x08");
      b.U32(0).U32(m.packed).U32(m.original);
    }
    central.Text("PK\x01\x02").U16(20).U16(20).U16(m.descriptor ? 8 : 0).U16(m.method);
    central.U16(m.time).U16(m.date).U32(0).U32(m.packed).U32(m.original);
    central.U16(static_cast<unsigned>(m.name.size())).U16(0).U16(0).U16(0).U16(0).U32(0);
    central.U32(offset).Text(m.name);
  }
  // The central directory begins right after the last member's data (or its descriptor).
  uint32_t cd_offset = static_cast<uint32_t>(b.size());
  b.Text(central.b);
  // End record: disk 0, directory disk 0, the member count written twice, the directory size and
  // offset, and a comment length of 0.
  b.Text("PK\x05\x06").U16(0).U16(0).U16(static_cast<unsigned>(members.size()));
  b.U16(static_cast<unsigned>(members.size())).U32(static_cast<uint32_t>(central.size()));
  b.U32(cd_offset).U16(0);
  return b.b;
}

// The default path is the one the tests expect in `CurrentArchive` and in the refusal message.
view_test::Listed List(const std::string& bytes, const std::string& path = "C:\\FILES\\X.ZIP") {
  return view_test::ListBytes(view::ReadZipDirectory, bytes, path);
}

TEST(ZipReader, ListsStoredAndDeflatedMembers) {
  auto listed = List(Zip({{.name = "README.TXT"},
                          {.name = "PROG.EXE", .packed = 400, .method = 8},
                          {.name = "EMPTY.DAT", .original = 0, .packed = 0}}));
  EXPECT_EQ(listed.outcome.result, ReadResult::kListed);
  EXPECT_EQ(listed.table.CurrentArchive, "C:\\FILES\\X.ZIP");
  ASSERT_EQ(listed.table.MemberCount, 3);
  // The percentage is the space saved. PROG.EXE packs 1000 bytes into 400, which gives 60%.
  EXPECT_EQ(listed.table.Rows[0], "README.TXT       1000     1000   0% Stored    03/07/94 13:30");
  EXPECT_EQ(listed.table.Rows[1], "PROG.EXE         1000      400  60% Deflated  03/07/94 13:30");
  // EMPTY.DAT has 0 of 0 bytes, so its percentage must come out 0 rather than fail on the
  // division.
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[2]).percent, 0);
  // The totals are 2000 original bytes and 1400 compressed (1000 + 400 + 0). So 1400 / 2000 is
  // printed with three decimals as 70.000%.
  EXPECT_EQ(view::SizeRatioPercent(listed.table.TotalCompressed, listed.table.TotalOriginal, 3),
            "70.000%");
}

TEST(ZipReader, MethodTextsAndDates) {
  struct Case {
    uint16_t method;
    const char* text;
  } cases[] = {{0, "Stored   "}, {1, "Shrunk   "}, {2, "Reduced 1"}, {3, "Reduced 2"},
               {4, "Reduced 3"}, {5, "Reduced 4"}, {6, "Imploded "}, {7, "Unknown "},
               {8, "Deflated "}, {9, "Unknown "},  {99, "Unknown "}};
  for (const Case& c : cases) {
    auto rows = List(Zip({{.name = "A", .method = c.method}})).table.Rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(view_test::SplitRow(rows[0]).method, c.text) << c.method;
  }
  // A 2005 date shows its year as 05, and hour and minute are zero-padded: 9:05 becomes 09:05.
  auto f = view_test::SplitRow(
      List(Zip({{.name = "A", .date = DosDate(2005, 1, 15), .time = DosTime(9, 5)}}))
          .table.Rows[0]);
  EXPECT_EQ(f.date, "01/15/05");
  EXPECT_EQ(f.time, "09:05");
}

TEST(ZipReader, NamesAreSplitTheDosWay) {
  // The name is 4 + 72 + 4 = 80 characters long.
  std::string eighty = "DIR\\" + std::string(72, 'N') + ".TXT";  // 80 characters
  auto listed = List(Zip({{.name = "DOCS/MANUAL.TXT"},
                          {.name = "SUB\\FILE.DAT"},
                          {.name = eighty, .packed = 3, .extra = "XYZ"},
                          {.name = "AFTER.TXT"}}));
  ASSERT_EQ(listed.table.MemberCount, 4);
  // A forward slash does not split the path: "DOCS/MANUAL" is simply cut to 8 characters. The
  // backslash on the next row does split it, which leaves FILE.DAT.
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[0]).name, "DOCS/MAN.TXT");
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[1]).name, "FILE.DAT");
  // Only the first 79 characters of the long name are split: ".TX" is what is left of it.
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[2]).name, "NNNNNNNN.TX");
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[3]).name, "AFTER.TXT");
}

TEST(ZipReader, RefusesOtherFilesWithAMessage) {
  std::string good = Zip({{.name = "A"}});
  struct Case {
    const char* what;
    std::string bytes, path;
  } cases[] = {
      {"other first bytes", "MZ" + good.substr(2), "X.ZIP"},
      {"too short", "PK", "X.ZIP"},
  };
  for (const Case& c : cases) {
    auto listed = List(c.bytes, c.path);
    EXPECT_EQ(listed.outcome.result, ReadResult::kMessage) << c.what;
    // The message text is compared exactly as written, so both cases must produce this wording.
    EXPECT_EQ(listed.outcome.message, c.path + " isn't an zip file!") << c.what;
    EXPECT_EQ(listed.table.MemberCount, 0);
  }
}

TEST(ZipReader, ShortOrForeignRecordsEndTheWalkKeepingTheRows) {
  std::string two = Zip({{.name = "A"}, {.name = "B"}});
  // The first member takes a 30-byte header, a 1-byte name and 1000 data bytes, so the second
  // member's header starts at offset 1031.
  size_t second = 30 + 1 + 1000;
  // Cutting 20 bytes into the second header leaves it incomplete. Cutting at 30 bytes keeps the
  // whole header but loses its one-byte name.
  EXPECT_EQ(List(two.substr(0, second + 20)).table.MemberCount, 1);  // short header
  EXPECT_EQ(List(two.substr(0, second + 30)).table.MemberCount, 1);  // name cut off
  EXPECT_EQ(List(two).table.MemberCount, 2);                         // stops at the directory
}

TEST(ZipReader, DataDescriptorsTakeTheirSizesFromTheCentralDirectory) {
  // B.TXT must still be listed after A.TXT, which checks that the walk resumes past the descriptor
  // with and without its signature.
  for (bool signed_form : {true, false}) {
    auto listed = List(Zip({{.name = "A.TXT",
                             .packed = 300,
                             .method = 8,
                             .descriptor = true,
                             .descriptor_signed = signed_form},
                            {.name = "B.TXT", .original = 20, .packed = 20}}));
    ASSERT_EQ(listed.table.MemberCount, 2) << signed_form;
    auto a = view_test::SplitRow(listed.table.Rows[0]);
    // The local header shows 0 for both sizes, so 1000 and 300 can only come from elsewhere in the
    // archive.
    EXPECT_EQ(a.original, 1000);
    EXPECT_EQ(a.compressed, 300);
    EXPECT_EQ(view_test::SplitRow(listed.table.Rows[1]).name, "B.TXT");
  }
}

TEST(ZipReader, Zip64MembersTakeTheirSizesFromTheExtraBlock) {
  // NEXT.DAT has to be found after BIG.DAT's 20-byte extra block (4 bytes of tag and size, plus 16
  // bytes of sizes).
  auto listed = List(Zip(
      {{.name = "BIG.DAT", .original = 50000, .packed = 25, .zip64 = true}, {.name = "NEXT.DAT"}}));
  ASSERT_EQ(listed.table.MemberCount, 2);
  auto big = view_test::SplitRow(listed.table.Rows[0]);
  EXPECT_EQ(big.original, 50000);
  EXPECT_EQ(big.compressed, 25);
}

// zipinfo's 94-Mar-07 as the reader writes it, 03/07/94 (and 26-Dec-12 as 12/12/26).
std::string ZipinfoDate(const std::string& text) {
  // This is the three-letter month names run together. A name's index divided by 3, plus 1, is its
  // month: "Mar" sits at 6, which gives 3.
  static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = static_cast<int>(kMonths.find(text.substr(3, 3)) / 3 + 1);
  // For "94-Mar-07", characters 7–8 are the day "07" and characters 0–1 the year "94", passed as
  // month, day and year to give 03/07/94.
  return view::DateText(month, std::stoi(text.substr(7, 2)), std::stoi(text.substr(0, 2)));
}

// unzip -Zl: permissions version os original text-flag packed method date time name
void ExpectMatchesZipinfo(const view::MemberTable& table, const std::string& zipinfo) {
  // This is the index of the next table row still to be matched.
  size_t row = 0;
  for (const std::string& line : view_test::Lines(zipinfo)) {
    auto w = view_test::Words(line);
    // Only member lines count: ten words, the first being the 10-character permission string.
    // Header and total lines are skipped.
    if (w.size() != 10 || w[0].size() != 10) continue;
    ASSERT_LT(row, table.Rows.size());
    auto f = view_test::SplitRow(table.Rows[row++]);
    // zipinfo prints the full stored name, so the reader's own split is applied to it before the
    // comparison.
    EXPECT_EQ(f.name, view::SplitDosPath(w[9]));
    EXPECT_EQ(f.original, std::stoll(w[3]));
    EXPECT_EQ(f.compressed, std::stoll(w[5]));
    // Any method other than "stor" is expected to show as Deflated.
    EXPECT_EQ(f.method, w[6] == "stor" ? "Stored   " : "Deflated ");
    EXPECT_EQ(f.date, ZipinfoDate(w[7]));
    EXPECT_EQ(f.time, w[8]);
  }
  // This fails if the reader listed more members than zipinfo did.
  EXPECT_EQ(row, table.Rows.size());
}

TEST(ZipReader, MatchesWhatZipPutInWrittenToAFileAndToAPipe) {
  view_test::ScratchFolder folder;
  folder.Write("README.TXT", std::string(3000, 'r'));
  folder.Write("DOCS/MANUAL.TXT", "manual");
  folder.Write("NOISE.BIN", view_test::Noise(4000));
  std::vector<std::string> files = {"README.TXT", "DOCS/MANUAL.TXT", "NOISE.BIN"};
  // -D keeps directory entries out, so the archive holds exactly the three files.
  std::vector<std::string> to_file = {"zip", "-q", "-D", "FILE.ZIP"};
  to_file.insert(to_file.end(), files.begin(), files.end());
  ASSERT_EQ(view_test::RunTool(to_file, folder.path, nullptr), 0);
  std::vector<std::string> to_pipe = {"zip", "-q", "-D", "-"};
  to_pipe.insert(to_pipe.end(), files.begin(), files.end());
  std::string piped;
  ASSERT_EQ(view_test::RunTool(to_pipe, folder.path, &piped), 0);
  std::ofstream(folder.path / "PIPE.ZIP", std::ios::binary) << piped;
  // Byte 6 is the low byte of the first local header's flags. Bit 3 there means the sizes follow
  // the data in a descriptor.
  ASSERT_EQ(piped[6] & 8, 8) << "zip wrote no data descriptors to the pipe";

  // Data read from stdin gets Zip64 sizes of FFFFFFFFh as well as a data descriptor.
  std::string streamed;
  ASSERT_EQ(view_test::RunTool({"zip", "-q", "-", "-"}, folder.path, &streamed, "NOISE.BIN"), 0);
  std::ofstream(folder.path / "STDIN.ZIP", std::ios::binary) << streamed;
  // Offset 18 is the first local header's compressed size.
  ASSERT_EQ(streamed.substr(18, 4), std::string(4, '\xFF'));

  for (const char* name : {"FILE.ZIP", "PIPE.ZIP", "STDIN.ZIP"}) {
    SCOPED_TRACE(name);
    view::HostFileSource source;
    ASSERT_TRUE(source.Open(folder.path / name));
    view::MemberTable table;
    ASSERT_EQ(view::ReadZipDirectory({&source, name}, table).result, ReadResult::kListed);
    std::string zipinfo;
    ASSERT_EQ(view_test::RunTool({"unzip", "-Zl", name}, folder.path, &zipinfo), 0);
    ExpectMatchesZipinfo(table, zipinfo);
    // STDIN.ZIP holds a single member; the other two archives hold the three files.
    EXPECT_EQ(table.MemberCount, name == std::string("STDIN.ZIP") ? 1 : 3);
  }
}

}  // namespace
