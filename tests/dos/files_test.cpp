// Files: error numbers, reading and writing, fatal disk errors, and the name-level
// services.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <ctime>
#include <filesystem>
#include <functional>

#include "dos/dos.h"
#include "support/faults.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FatalDiskStop;

// Adds nothing to DosTest; the lock test in namespace dos uses it too.
class FilesTest : public testing_support::DosTest {};

// The stop a file operation ends in, as "error N on FILE", or "no stop".
std::string StopOf(const std::function<void()>& op) {
  // Turns a FatalDiskStop into one string for the tests to compare; any other exception passes
  // through.
  try {
    op();
  } catch (const FatalDiskStop& stop) {
    return "error " + std::to_string(stop.error) + " on " + stop.file;
  }
  return "no stop";
}

TEST(ErrorFromErrno, Table) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4}, {EACCES, 5},
      {EPERM, 5},   {EISDIR, 5},  {EXDEV, 17},  {EROFS, 19}, {EIO, 29},
      {ENOSPC, 39}, {EDQUOT, 39}, {EEXIST, 80}, {EBADF, 6},  {EOVERFLOW, 31},
      {EFBIG, 39},
  };
  // Several errno values share one DOS number, for example ENOSPC, EDQUOT and EFBIG all give 39.
  for (const auto& [err, dos_error] : cases) EXPECT_EQ(dos::ErrorFromErrno(err), dos_error) << err;
}

TEST_F(FilesTest, FailuresGiveDosErrorNumbers) {
  WriteHostFile("PLX/DATA.DAT", "x");
  WriteHostFile("PLX/LOCKED.DAT", "x");
  // 0444 clears the owner write bit, which the layer takes as the DOS read-only mark.
  fs::permissions(Host("PLX/LOCKED.DAT"), fs::perms(0444));
  fs::create_directories(Host("PLX/SUB"));
  using Op = std::function<int()>;
  dos::File f;
  // Each Op holds the path by value and f by reference, so every open case opens into the one f
  // that the loop closes.
  auto open_rw = [&](const char* path) { return Op([&f, path] { return dos::Open(path, f); }); };
  const std::tuple<const char*, Op, int> cases[] = {
      {"open existing", open_rw("PLX\\DATA.DAT"), dos::kOk},
      {"open missing file", open_rw("PLX\\NOPE.DAT"), dos::kFileNotFound},
      {"open in missing folder", open_rw("NOPE\\DATA.DAT"), dos::kPathNotFound},
      {"open through a file", open_rw("PLX\\DATA.DAT\\X"), dos::kPathNotFound},
      // Read-only for DOS even though the tests may run as root.
      {"open read-only read/write", open_rw("PLX\\LOCKED.DAT"), dos::kAccessDenied},
      {"open read-only for reading",
       [&] { return dos::Open("PLX\\LOCKED.DAT", f, dos::Access::kReadOnly); }, dos::kOk},
      {"open a folder", open_rw("PLX\\SUB"), dos::kAccessDenied},
      {"open on an unmapped drive", open_rw("Q:\\DATA.DAT"), dos::kInvalidDrive},
      {"create on a folder's name", [&] { return dos::Create("PLX\\SUB", f); }, dos::kAccessDenied},
      {"create over a read-only file", [&] { return dos::Create("PLX\\LOCKED.DAT", f); },
       dos::kAccessDenied},
      {"create in a missing folder", [&] { return dos::Create("NOPE\\X.DAT", f); },
       dos::kPathNotFound},
      {"delete a missing file", [] { return dos::Delete("PLX\\NOPE.DAT"); }, dos::kFileNotFound},
      {"delete a folder", [] { return dos::Delete("PLX\\SUB"); }, dos::kAccessDenied},
      {"delete a read-only file", [] { return dos::Delete("PLX\\LOCKED.DAT"); },
       dos::kAccessDenied},
      {"rename a missing file", [] { return dos::Rename("PLX\\NOPE.DAT", "PLX\\B.DAT"); },
       dos::kFileNotFound},
      {"rename onto an existing file",
       [] { return dos::Rename("PLX\\DATA.DAT", "plx\\locked.dat"); }, dos::kAccessDenied},
      {"rename into a missing folder",
       [] { return dos::Rename("PLX\\DATA.DAT", "NOPE\\DATA.DAT"); }, dos::kPathNotFound},
      {"replace with a missing file", [] { return dos::Replace("PLX\\NOPE.DAT", "PLX\\DATA.DAT"); },
       dos::kFileNotFound},
      {"replace with a folder", [] { return dos::Replace("PLX\\SUB", "PLX\\X.DAT"); },
       dos::kAccessDenied},
      {"replace a folder", [] { return dos::Replace("PLX\\DATA.DAT", "PLX\\SUB"); },
       dos::kAccessDenied},
      {"replace a read-only file", [] { return dos::Replace("PLX\\DATA.DAT", "PLX\\LOCKED.DAT"); },
       dos::kAccessDenied},
      {"replace into a missing folder",
       [] { return dos::Replace("PLX\\DATA.DAT", "NOPE\\DATA.DAT"); }, dos::kPathNotFound},
      {"attributes of a missing file",
       [] {
         uint8_t a;
         // Only the return code is checked; a stays unset.
         return dos::GetAttributes("PLX\\NOPE.DAT", &a);
       },
       dos::kFileNotFound},
  };
  for (const auto& [what, op, expected] : cases) {
    EXPECT_EQ(op(), expected) << what;
    // Closed after every case, failed ones too, so no open carries over into the next case.
    dos::Close(f);
  }
  // None of the refused operations touched the two files.
  EXPECT_EQ(ReadHostFile("PLX/LOCKED.DAT"), "x");
  EXPECT_EQ(ReadHostFile("PLX/DATA.DAT"), "x");
}

TEST_F(FilesTest, ReadWriteSeekSizeAndTruncate) {
  dos::File f;
  ASSERT_EQ(dos::Create("DATA.DAT", f), 0);
  // The recorded path has the drive letter and the current directory added in front.
  EXPECT_EQ(f.path, "C:\\DATA.DAT");
  dos::Write(f, "0123456789", 10);
  EXPECT_EQ(dos::Tell(f), 10);
  dos::Seek(f, 4);
  char buffer[16] = {};
  // The seek to 4 plus a 3-byte read leaves the position at 7.
  EXPECT_EQ(dos::Read(f, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "456");
  // Cuts the file at the current position 7, so a read right after gets 0 bytes.
  dos::Truncate(f);
  EXPECT_EQ(dos::Size(f), 7);
  EXPECT_EQ(dos::Read(f, buffer, sizeof buffer), 0u);
  size_t written = 0;
  // Written at position 7, giving "0123456AB".
  EXPECT_EQ(dos::TryWrite(f, "AB", 2, &written), 0);
  EXPECT_EQ(written, 2u);
  dos::Flush(f);
  dos::Close(f);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(ReadHostFile("DATA.DAT"), "0123456AB");
  // Opened again, the file reads short only at its end.
  ASSERT_EQ(dos::Open("DATA.DAT", f), 0);
  // Asks for 16 bytes and gets the 9 that exist; a short read at the end is not an error.
  EXPECT_EQ(dos::Read(f, buffer, sizeof buffer), 9u);
  dos::Close(f);
}

TEST_F(FilesTest, DiskErrorsOnAnOpenFileStopTheProgram) {
  WriteHostFile("DATA.DAT", "x");
  dos::File f;
  // Opened read-only under a lower-case name; the stop texts below keep that spelling.
  ASSERT_EQ(dos::Open("data.dat", f, dos::Access::kReadOnly), 0);
  // The same refusal is fatal through Write and reported (5) through TryWrite.
  EXPECT_EQ(StopOf([&] { dos::Write(f, "y", 1); }), "error 5 on C:\\data.dat");
  size_t written = 1;
  EXPECT_EQ(dos::TryWrite(f, "y", 1, &written), dos::kAccessDenied);
  EXPECT_EQ(written, 0u);
  // A negative position is error 87 and fatal.
  EXPECT_EQ(StopOf([&] { dos::Seek(f, -5); }), "error 87 on C:\\data.dat");
  dos::Close(f);
  char c;
  // Reading a closed handle stops with invalid handle (6).
  EXPECT_EQ(StopOf([&] { dos::Read(f, &c, 1); }), "error 6 on C:\\data.dat");
  EXPECT_EQ(ReadHostFile("DATA.DAT"), "x");
}

TEST_F(FilesTest, ReportingReadsSeeksAndFlushes) {
  WriteHostFile("PLX/DATA.DAT", "0123456789");
  dos::File f;
  ASSERT_EQ(dos::Open("PLX\\DATA.DAT", f), 0);
  char buffer[16] = {};
  size_t got = 0;
  // Leaves the position at 4.
  EXPECT_EQ(dos::TryRead(f, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0123");
  // A positioned read neither needs nor moves the file position.
  EXPECT_EQ(dos::TryReadAt(f, 8, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "89");
  EXPECT_EQ(dos::TryRead(f, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "45");
  EXPECT_EQ(dos::TryReadAt(f, -1, buffer, 1, &got), 87);
  // A seek past the end is allowed; a read there gets 0 bytes and no error.
  EXPECT_EQ(dos::TrySeek(f, 100), 0);
  EXPECT_EQ(dos::TryRead(f, buffer, 1, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(dos::TrySeek(f, -1), 87);
  EXPECT_EQ(dos::TryFlush(f), 0);
  EXPECT_EQ(dos::FlushFolderOf("PLX\\DATA.DAT"), 0);
  // FlushFolderOf resolves the folder part of the path, so a missing folder gives path-not-found.
  EXPECT_EQ(dos::FlushFolderOf("NOPE\\DATA.DAT"), dos::kPathNotFound);
  dos::Close(f);
  // A closed handle is an invalid handle (6) for every reporting call.
  EXPECT_EQ(dos::TryRead(f, buffer, 1, &got), 6);
  EXPECT_EQ(dos::TryReadAt(f, 0, buffer, 1, &got), 6);
  EXPECT_EQ(dos::TrySeek(f, 0), 6);
  EXPECT_EQ(dos::TryFlush(f), 6);
  // The command-line lister opens host paths, files only.
  EXPECT_EQ(dos::OpenHostFile(Host("PLX").string(), f), dos::kAccessDenied);
  EXPECT_EQ(dos::OpenHostFile(Host("PLX/NOPE.DAT").string(), f), dos::kFileNotFound);
  ASSERT_EQ(dos::OpenHostFile(Host("PLX/DATA.DAT").string(), f), 0);
  EXPECT_EQ(dos::Read(f, buffer, 3), 3u);
  dos::Close(f);
}

// A folder held open: its files open by their DOS name in any case (the host's own
// spelling found where it is not upper case), read-only; folders and missing names refused.
TEST_F(FilesTest, FilesOpenRelativeToAFolderHeldOpen) {
  WriteHostFile("AREA/UPPER.ZIP", "up");
  WriteHostFile("AREA/lower.zip", "low");
  fs::create_directories(Host("AREA/SUB"));
  dos::FolderHandle folder;
  EXPECT_EQ(dos::OpenFolder("NOPE", folder), dos::kPathNotFound);
  // A file named where a folder is expected is not found as a folder, and the handle stays closed.
  EXPECT_EQ(dos::OpenFolder("AREA\\UPPER.ZIP", folder), dos::kPathNotFound);
  EXPECT_FALSE(folder.is_open());
  // The folder name itself is matched without regard to case.
  ASSERT_EQ(dos::OpenFolder("area", folder), 0);
  const struct {
    const char* name;
    int error;
    const char* bytes;
  } cases[] = {
      {"UPPER.ZIP", 0, "up"},
      {"upper.zip", 0, "up"},
      {"LOWER.ZIP", 0, "low"},
      {"SUB", dos::kAccessDenied, ""},
      {"NONE.ZIP", dos::kFileNotFound, ""},
      {"..\\PLX", dos::kFileNotFound, ""},
  };
  for (const auto& c : cases) {
    dos::File f;
    int64_t size = -1;
    // On success size receives the file's length in bytes.
    ASSERT_EQ(dos::OpenInFolder(folder, c.name, f, &size), c.error) << c.name;
    if (c.error != 0) continue;
    EXPECT_EQ(size, static_cast<int64_t>(std::string(c.bytes).size())) << c.name;
    char buffer[8] = {};
    EXPECT_EQ(std::string(buffer, dos::Read(f, buffer, sizeof buffer)), c.bytes) << c.name;
    size_t written = 0;
    // Files opened through a held folder are read-only.
    EXPECT_EQ(dos::TryWrite(f, "x", 1, &written), dos::kAccessDenied) << c.name;
    dos::Close(f);
  }
  dos::CloseFolder(folder);
  EXPECT_FALSE(folder.is_open());
}

TEST_F(FilesTest, AFullDiskIsReportedOrFatal) {
  dos::File f;
  // The File is built by hand: /dev/full fails every write with ENOSPC, and path is set only for
  // the stop text.
  f.fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(f.fd, 0);
  f.path = "C:\\FULL.DAT";
  size_t written = 1;
  // Reported as disk full (39), with nothing counted as written.
  EXPECT_EQ(dos::TryWrite(f, "abc", 3, &written), dos::kDiskFull);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(StopOf([&] { dos::Write(f, "abc", 3); }), "error 39 on C:\\FULL.DAT");
  dos::Close(f);
}

TEST_F(FilesTest, CreateNeverFollowsADanglingLink) {
  // The link points at a name outside the drive that does not exist.
  fs::create_symlink(root_.string() + "-target", Host("LINK.DAT"));
  dos::File f;
  EXPECT_EQ(dos::Create("LINK.DAT", f), dos::kAccessDenied);
  // Create neither wrote through the link nor made its target.
  EXPECT_FALSE(fs::exists(root_.string() + "-target"));
}

TEST_F(FilesTest, RenameWithinADrive) {
  WriteHostFile("PLX/a.txt", "a");
  fs::create_directories(Host("OTHER"));
  std::string error;
  // D: maps to the same host folder that C: reaches as C:\OTHER.
  ASSERT_TRUE(dos::MapDrive('D', Host("OTHER").string(), &error));
  // Renaming a file onto itself succeeds and leaves it in place.
  EXPECT_EQ(dos::Rename("PLX\\A.TXT", "PLX\\A.TXT"), 0);
  EXPECT_TRUE(fs::exists(Host("PLX/a.txt")));
  EXPECT_EQ(dos::Rename("PLX\\A.TXT", "PLX\\B.TXT"), 0);
  EXPECT_EQ(ReadHostFile("PLX/B.TXT"), "a");
  EXPECT_EQ(dos::Rename("PLX\\B.TXT", "OTHER\\C.TXT"), 0);
  EXPECT_EQ(ReadHostFile("OTHER/C.TXT"), "a");
  // Only the case of the name changes.
  EXPECT_EQ(dos::Rename("OTHER\\C.TXT", "OTHER\\c.txt"), 0);
  EXPECT_EQ(ReadHostFile("OTHER/c.txt"), "a");
  EXPECT_FALSE(fs::exists(Host("OTHER/C.TXT")));
  EXPECT_EQ(dos::Rename("OTHER\\C.TXT", "D:\\C.TXT"), 17);
  // A target name with no 8.3 form cannot be made and counts as path-not-found.
  EXPECT_EQ(dos::Rename("OTHER\\C.TXT", "OTHER\\TOOLONGNAME.TXT"), dos::kPathNotFound);
  // Folders are renamed as files are.
  EXPECT_EQ(dos::Rename("PLX", "AREA"), 0);
  EXPECT_TRUE(fs::is_directory(Host("AREA")));
}

TEST_F(FilesTest, ReplacePutsTheNewFileUnderTheOldName) {
  WriteHostFile("PLX/list.dir", "old");
  WriteHostFile("PLX/LIST.$$$", "new");
  struct stat st {};
  ASSERT_EQ(::stat(Host("PLX/LIST.$$$").c_str(), &st), 0);
  // The inode shows later that Replace moved this very file, not a copy of it.
  const ino_t inode = st.st_ino;
  dos::File old;
  // Held open across the replace to show what an old handle then reads.
  ASSERT_EQ(dos::Open("PLX\\LIST.DIR", old, dos::Access::kReadOnly), 0);
  std::vector<dos::SearchRec> found;
  // The search loads PLX's names into the cache, so the lookups afterwards test that Replace
  // updated it.
  ASSERT_EQ(dos::FindFiles("PLX\\*.*", 0, found), 0);  // the folder is cached
  ASSERT_EQ(found.size(), 2u);

  ASSERT_EQ(dos::Replace("PLX\\LIST.$$$", "PLX\\LIST.DIR"), 0);
  // The old name's host spelling names the new file itself; the source name is gone.
  ASSERT_EQ(::stat(Host("PLX/list.dir").c_str(), &st), 0);
  // The new file takes over the old name's host spelling "list.dir", not the "LIST.DIR" that was
  // passed.
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_FALSE(fs::exists(Host("PLX/LIST.$$$")));
  EXPECT_FALSE(fs::exists(Host("PLX/LIST.DIR")));
  // A handle open on the old file still reads the old file.
  char buffer[8] = {};
  // The old file's data stays readable through the handle that was opened before the replace.
  EXPECT_EQ(std::string(buffer, dos::Read(old, buffer, sizeof buffer)), "old");
  dos::Close(old);
  // Lookups right after the change see it.
  ASSERT_EQ(dos::FindFiles("PLX\\*.*", 0, found), 0);
  // Only one name is left, and it is listed in upper case.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "LIST.DIR");
  dos::File f;
  EXPECT_EQ(dos::Open("PLX\\LIST.$$$", f), dos::kFileNotFound);
  ASSERT_EQ(dos::Open("PLX\\LIST.DIR", f), 0);
  EXPECT_EQ(std::string(buffer, dos::Read(f, buffer, sizeof buffer)), "new");
  dos::Close(f);
  // Onto a missing name it is a rename, across folders too; onto the file itself, a
  // change of case.
  ASSERT_EQ(dos::Replace("PLX\\LIST.DIR", "LIST.BAK"), 0);
  EXPECT_EQ(ReadHostFile("LIST.BAK"), "new");
  // Onto the same file under another case, only the host spelling changes.
  EXPECT_EQ(dos::Replace("LIST.BAK", "list.bak"), 0);
  EXPECT_EQ(ReadHostFile("list.bak"), "new");
}

TEST_F(FilesTest, ReplaceInAReadOnlyFolderIsRefused) {
  WriteHostFile("RO/LIST.DIR", "old");
  WriteHostFile("RO/LIST.$$$", "new");
  // 0555 takes away write permission on the folder, so no name in it can be added or removed.
  fs::permissions(Host("RO"), fs::perms(0555));
  // The folder's permission binds only those who are not root: the child gives it up.
  auto end = testing_support::RunInChild([] {
    // Run as root, the child first drops to uid 65534; 255 marks a drop that failed.
    if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) return 255;
    return dos::Replace("RO\\LIST.$$$", "RO\\LIST.DIR");
  });
  // Write permission is given back as soon as the child has ended.
  fs::permissions(Host("RO"), fs::perms(0755));
  // The child ran to its end and returned access denied (5) as its exit code.
  EXPECT_EQ(end, (testing_support::ChildEnd{testing_support::Ending::kFinished, 5}));
  // Both files are left as they were.
  EXPECT_EQ(ReadHostFile("RO/LIST.DIR"), "old");
  EXPECT_EQ(ReadHostFile("RO/LIST.$$$"), "new");
}

TEST_F(FilesTest, AttributesFollowTheOwnerWriteBit) {
  WriteHostFile("A.TXT", "a");
  fs::create_directories(Host("SUB"));
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetAttributes("A.TXT", &attr), 0);
  // A plain writable file reads as archive only.
  EXPECT_EQ(attr, dos::kArchive);
  // Setting read-only clears the owner write bit; hidden is accepted but not kept, as the next
  // read shows.
  ASSERT_EQ(dos::SetAttributes("A.TXT", dos::kReadOnly | dos::kArchive | dos::kHidden), 0);
  EXPECT_EQ(fs::status(Host("A.TXT")).permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_EQ(dos::GetAttributes("a.txt", &attr), 0);
  EXPECT_EQ(attr, dos::kArchive | dos::kReadOnly);
  // Without read-only the write bit comes back.
  ASSERT_EQ(dos::SetAttributes("A.TXT", dos::kArchive), 0);
  ASSERT_EQ(dos::GetAttributes("A.TXT", &attr), 0);
  EXPECT_EQ(attr, dos::kArchive);
  ASSERT_EQ(dos::GetAttributes("SUB", &attr), 0);
  EXPECT_EQ(attr, dos::kDirectory);
  // The directory mark cannot be set on a file.
  EXPECT_EQ(dos::SetAttributes("A.TXT", dos::kDirectory), dos::kAccessDenied);
}

TEST_F(FilesTest, SameFileComparesTheFileNotTheSpelling) {
  WriteHostFile("PLX/A.TXT", "a");
  WriteHostFile("PLX/B.TXT", "a");
  // A second name at the root for the same file as PLX\A.TXT.
  fs::create_hard_link(Host("PLX/A.TXT"), Host("LINK.TXT"));
  ASSERT_EQ(dos::ChangeDirectory("PLX"), 0);
  EXPECT_TRUE(dos::SameFile("C:\\PLX\\A.TXT", "a.txt"));
  // The "..", ".", case, blanks before the extension, forward slashes and drive all resolve to the
  // same file.
  EXPECT_TRUE(dos::SameFile("..\\plx\\.\\A   .TXT", "C:/PLX/A.TXT"));
  // A different name and folder but the same file through the hard link, so true.
  EXPECT_TRUE(dos::SameFile("\\LINK.TXT", "A.TXT"));
  // Same content but separate files, so false.
  EXPECT_FALSE(dos::SameFile("A.TXT", "B.TXT"));
  // A name that does not exist never compares equal.
  EXPECT_FALSE(dos::SameFile("A.TXT", "NOPE.TXT"));
}

TEST_F(FilesTest, FileTimesArePackedInLocalTime) {
  WriteHostFile("NEW.TXT", "x");
  WriteHostFile("OLD.TXT", "x");
  struct tm tm {};
  // Year 94 is 1994, month 6 is July; isdst -1 lets mktime decide on daylight time.
  tm.tm_year = 94, tm.tm_mon = 6, tm.tm_mday = 4, tm.tm_hour = 12, tm.tm_min = 34;
  tm.tm_sec = 57, tm.tm_isdst = -1;
  struct timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("NEW.TXT").c_str(), times, 0), 0);
  // 365 days after the epoch, a date before 1980.
  times[0].tv_sec = times[1].tv_sec = 86400 * 365;  // 1971
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("OLD.TXT").c_str(), times, 0), 0);
  uint32_t packed = 0;
  ASSERT_EQ(dos::GetFileTime("NEW.TXT", &packed), 0);
  // Date word: years since 1980 (14) from bit 9, month 7 from bit 5, day 4.
  EXPECT_EQ(packed >> 16, (14u << 9) | (7u << 5) | 4u);
  // Time word: hour 12 from bit 11, minute 34 from bit 5, and seconds in 2-second units, 57 giving
  // 28.
  EXPECT_EQ(packed & 0xFFFF, (12u << 11) | (34u << 5) | 28u);
  ASSERT_EQ(dos::GetFileTime("OLD.TXT", &packed), 0);
  // A time before 1980 packs as 1 January 1980 at midnight: year 0, month 1, day 1, time 0.
  EXPECT_EQ(packed, ((1u << 5) | 1u) << 16);
  EXPECT_EQ(dos::GetFileTime("NOPE.TXT", &packed), dos::kFileNotFound);
}

}  // namespace

namespace dos {
namespace {

// A whole-file write lock on an open file: another program's open (here a second open
// file description) waits for it, then gets it; held past the wait, the answer is 33, with
// the words the screens and reports show.
TEST_F(FilesTest, AWriteLockIsWaitedForABoundedTime) {
  WriteHostFile("AREA.DIR", "records");
  // Two opens of the same file are two open file descriptions, standing in for two programs.
  File ours, theirs;
  ASSERT_EQ(Open("C:\\AREA.DIR", ours), kOk);
  ASSERT_EQ(Open("C:\\AREA.DIR", theirs), kOk);
  // Bounds the wait for another holder's lock at 100 ms.
  SetLockWait(100);
  ASSERT_EQ(LockFile(ours), kOk);
  EXPECT_EQ(LockFile(ours), kOk);  // taken again by the same open: still ours
  const auto start = std::chrono::steady_clock::now();
  // The other open waits out the full 100 ms, then gets lock violation (33).
  EXPECT_EQ(LockFile(theirs), kLockViolation);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_STREQ(ErrorText(kLockViolation), "the list is in use by another program");
  // Released while the other waits: it gets the lock.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    UnlockFile(ours);
  });
  EXPECT_EQ(LockFile(theirs), kOk);
  // Joined before theirs unlocks, so ours is already released by then.
  release.join();
  UnlockFile(theirs);
  // Closing the file lets go of its lock, as a program's end does.
  ASSERT_EQ(LockFile(ours), kOk);
  // Close lets go of the lock with no UnlockFile call.
  Close(ours);
  EXPECT_EQ(LockFile(theirs), kOk);
  Close(theirs);
  // Sets the wait back to 5000 ms.
  SetLockWait(5000);
  // A handle that may only read may not write, so it may not lock for writing either.
  File reading;
  ASSERT_EQ(Open("C:\\AREA.DIR", reading, Access::kReadOnly), kOk);
  // A read-only handle cannot take a write lock and gets access denied.
  EXPECT_EQ(LockFile(reading), kAccessDenied);
  Close(reading);
}

}  // namespace
}  // namespace dos
