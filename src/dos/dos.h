// The DOS services MORVEL stands on, provided on Linux: drive letters mapped to host
// folders, DOS paths that ignore case, 8.3 names, a current directory per drive, files
// opened in the shared read/write mode with DOS error numbers, directory search with
// attributes, drive space, the date, and program lookup along PATH.
//
// Every path argument is a DOS path ("C:\PLX\FBOARDS.DAT", "FILES.BBS", "..\X"), taken
// relative to the current drive and directory as DOS does. Within each path component
// spaces are ignored and a trailing dot is dropped, as the DOS file system did, so the
// padded "FILES   .BBS" of a .DIR entry names FILES.BBS and "README  .   " names README.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS error numbers (the subset the program meets).
enum Error : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kLockViolation = 33,  // another program holds a lock on the file past the wait
  kDiskFull = 39,
  kFileExists = 80,
};
// errno -> DOS error number, one table for the whole layer.
int ErrorFromErrno(int err);
// A few words for a DOS error number ("access denied"), for reports outside the screens;
// "DOS error" for a number without a name.
const char* ErrorText(int error);

// Attribute bits.
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolumeLabel = 0x08,
                  kDirectory = 0x10, kArchive = 0x20;
constexpr uint8_t kAnyFile = 0x3F;

// ---- Drives -------------------------------------------------------------------------
// Maps letter (C..Z) to a host folder, which must exist. False with a message in *error.
bool MapDrive(char letter, const std::string& host_folder, std::string* error);
// Parses "C=/srv/bbs;D=/mnt/cdrom" (also "C:=..." and "," separators) into MapDrive calls.
bool MapDrives(std::string_view spec, std::string* error);
void ClearDrives();
// Host folder of a mapped drive, or "" when the letter is not mapped.
std::string DriveFolder(char letter);
// With no drive mapped at all, C: is the host root "/". Called once the command line is read.
void UseDefaultDrives();
// Makes the host's current directory the DOS start directory (mapping it to a drive of
// its own, the first free letter from Z down, when it lies outside every drive).
void AdoptHostCurrentDirectory();

// ---- Paths --------------------------------------------------------------------------
// True for a valid 8.3 name (case ignored): 1-8 name characters, optional "." and 1-3
// extension characters, from letters, digits and !#$%&'()-@^_`{}~.
bool IsValid83(std::string_view name);
// The absolute DOS form of a path: drive, backslashes, "." and ".." resolved, spaces and
// trailing dots of components dropped, case as given. "" for an invalid drive.
std::string FullPath(std::string_view dos_path);
// The host path a DOS path names: existing components are looked up ignoring case
// (an exact-case match wins); a last component that does not exist is spelled as given.
// nullopt (with *error set to 3 or 15) when the drive is unmapped or a folder on the way
// is missing.
std::optional<std::string> HostPath(std::string_view dos_path, int* error = nullptr);
// The DOS form of a host path through the drive table (the longest matching drive
// folder wins), upper-cased; nullopt when it lies outside every drive or a name on the
// way has no 8.3 form.
std::optional<std::string> DosPath(const std::string& host_path);

// ---- Current drive and directory ----------------------------------------------------
char CurrentDrive();
// The current directory of a drive (0: the current drive), "C:\PLX" or "C:\".
std::string CurrentDirectory(char drive = 0);
// Makes a directory current; a path with a drive letter also makes that drive current
// (as the program's own ChDir always did). Returns a DOS error.
int ChangeDirectory(std::string_view dos_path);
// 5 when the name exists, 3 when the folder above is missing or the name has no 8.3 form.
int MakeDirectory(std::string_view dos_path);
// 5 when not empty or a drive root, 16 for a current directory (or one above it).
int RemoveDirectory(std::string_view dos_path);

// ---- Files --------------------------------------------------------------------------
struct File {
  int fd = -1;
  std::string path;  // DOS path as opened, for messages
  bool is_open() const { return fd >= 0; }
};
enum class Access { kReadWrite, kReadOnly };
// Opens an existing file (mode 42h: read/write, nothing locked). kReadWrite on a read-only
// file (owner-write bit clear) gives 5, as on DOS, whoever runs the program; a folder
// gives 5 too.
int Open(std::string_view dos_path, File& file, Access access = Access::kReadWrite);
// Creates a file, or truncates an existing one (found ignoring case). A new file is
// spelled as given; a name with no 8.3 form gives 3 rather than being made invisible or
// cut short. A folder or a read-only file of that name gives 5.
int Create(std::string_view dos_path, File& file);
// The same, for a scratch file that another MORVEL may be writing under the same name: the
// file is locked (LockFile, without waiting) before it is emptied, and one whose lock
// another program holds gives 33 with its bytes untouched. The lock lasts until Close.
int CreateHeld(std::string_view dos_path, File& file);
// Opens a host file for reading only, by its host path: for the command-line archive
// lister, which is given host paths. A folder gives 5. errno is left as the host set it,
// so the lister can name the host's reason. *size: the file's size as opened.
int OpenHostFile(const std::string& host_path, File& file, int64_t* size = nullptr);

// A folder held open while many of its files are read one after another (the lost-file
// scan reading the FILE_ID.DIZ of each upload): its DOS path is resolved once, and each
// file is opened relative to the handle by the name a search of the folder gave, without
// walking the path again.
struct FolderHandle {
  int fd = -1;
  std::string host;  // the folder's host path
  bool is_open() const { return fd >= 0; }
};
// 3 when the folder is missing or the drive unmapped.
int OpenFolder(std::string_view dos_path, FolderHandle& folder);
void CloseFolder(FolderHandle& folder);
// Opens a file of the folder for reading only, as OpenHostFile does (links to files
// followed, a folder or a device refused), by its DOS name (any case). *size is its size
// as opened; file.path its host path.
int OpenInFolder(const FolderHandle& folder, std::string_view name, File& file, int64_t* size);
// Reads up to n bytes; fewer only at the end of the file. A failing read is a fatal disk
// error (see FatalDiskError).
size_t Read(File& file, void* buffer, size_t n);
// Read and a positioned read that report instead of stopping: for copies and archive
// readers, which say "cannot read" themselves. *got counts the bytes read (0 past the
// end). TryReadAt leaves the file position alone.
int TryRead(File& file, void* buffer, size_t n, size_t* got);
int TryReadAt(File& file, int64_t offset, void* buffer, size_t n, size_t* got);
// Writes all n bytes; a failing or short write is a fatal disk error.
void Write(File& file, const void* buffer, size_t n);
// Writes what it can and reports instead of stopping: the DOS error (39 when the disk is
// full) and the count written. For copies, which report a full disk themselves.
int TryWrite(File& file, const void* buffer, size_t n, size_t* written);
// Copies up to n bytes from the position of `from` to the position of `to` inside the
// kernel where the file system can (copy_file_range), else through a buffer; both
// positions advance. *copied counts the bytes copied (fewer than n only at the end of
// `from`). Reports like TryWrite; passes a write injection point (one per block when the
// bytes go through a buffer).
int TryCopyData(File& from, File& to, size_t n, size_t* copied);
void Seek(File& file, int64_t position);
int TrySeek(File& file, int64_t position);
int64_t Tell(File& file);
int64_t Size(File& file);
// Cuts the file at the current position.
void Truncate(File& file);
// Cuts (or extends) the file to `length` bytes, reporting instead of stopping; passes a
// truncate injection point.
int TryTruncate(File& file, int64_t length);
// Pushes the file's data to the disk (fsync); a failure is a fatal disk error.
void Flush(File& file);
// The same, reporting: 29 when the data may not have reached the disk (39 for a full
// disk). Safe writes need this before they make the new data the file of record.
int TryFlush(File& file);
// TryFlush for bytes written over a file's existing bytes (fdatasync): the data reaches
// the disk without waiting for the times to be written; a length that grew is pushed too.
int TryFlushData(File& file);
// Starts pushing what was written to the file to the disk and returns at once, so that
// other work goes on meanwhile; a TryFlush later waits only for the rest. A hint only:
// nothing is reported, and nothing is sure to be on the disk until the flush.
void StartFlush(File& file);
// Makes a name's creation, rename or deletion survive a power cut: an fsync of the folder
// that holds the path's last component. 29 on failure (39 for a full disk), 3 for a
// missing folder.
int FlushFolderOf(std::string_view dos_path);
// TryFlush of a file just made and FlushFolderOf its path, the two waited for together:
// the new file and its name are on the disk when it returns kOk.
int TryFlushWithFolder(File& file, std::string_view dos_path);
// Gives `file` the host permissions of `model` (and its owner and group where the host
// allows): a file written to take another's place keeps who may read and write it.
int CopyPermissions(const File& model, File& file);
void Close(File& file);

// A folder or a read-only file gives 5, as on DOS.
int Delete(std::string_view dos_path);
// The same for a file that nothing needs any more, whose removal from the disk may finish
// after this returns (the host takes milliseconds over a file of megabytes): it runs on a
// thread of its own, and the next look into any folder through the layer, or the end of
// the program, waits for it. Nothing is reported of the host's deletion itself.
int DeleteInBackground(std::string_view dos_path);
// Waits for such a deletion and takes it into the cached names. Every look into a folder
// through the layer and ClearDrives call it first; so must code about to change the
// host's folders without the layer.
void WaitForBackgroundDeletes();
// Within one drive, across folders too; onto an existing name 5 (except a change of
// case of the same file's name), to another drive or host file system 17. An existing
// file never gets replaced, even one that appears meanwhile.
int Rename(std::string_view from, std::string_view to);
// Puts a file in place of another in one step (rename(2)): a crash leaves either the old
// file or the new one under the name, never neither. Handles open on the old file keep
// reading the old file. The replaced name keeps its host spelling; a missing target is
// made as Rename makes it. The folders are flushed before it returns, so the new name
// survives a power cut. The source must be a file; a target that is a folder or a
// read-only file gives 5; another drive 17. The same file under both names is a Rename.
int Replace(std::string_view from, std::string_view to);
int GetAttributes(std::string_view dos_path, uint8_t* attributes);
// Only the read-only bit has a host meaning (the owner-write permission).
int SetAttributes(std::string_view dos_path, uint8_t attributes);
// True when both paths name one existing file (device and inode compared).
bool SameFile(std::string_view a, std::string_view b);
// Modification time of a file as a packed DOS date (high word) and time (low word), in
// local time; times before 1980 give 01/01/1980 00:00.
int GetFileTime(std::string_view dos_path, uint32_t* packed);

// A file grown past the host's size limit (ulimit -f) would end the program by SIGXFSZ,
// with no line and nothing put right; ignored, the write fails with EFBIG instead, which
// the layer reports as a full disk. Called once at the start of a run.
void IgnoreFileSizeSignal();

// ---- Locks -------------------------------------------------------------------------
// A write lock over the whole file for this open of it: an open file description lock
// (F_OFD_SETLK), which a second MORVEL takes too and to which a DOS emulator maps DOS
// region locks, so that both wait for each other instead of interleaving. Another program
// holding a lock is waited for up to the lock wait; past it the answer is 33 (lock
// violation), nothing locked. The lock goes with the open file: Close, or the end of the
// process however it ends, releases it. Unlocking a file not locked does nothing. With
// `wait` false a lock another program holds gives 33 at once.
int LockFile(File& file, bool wait = true);
void UnlockFile(File& file);
// How long LockFile waits (5 seconds unless set: tests shorten it).
void SetLockWait(int milliseconds);

// ---- Directory search ---------------------------------------------------------------
struct SearchRec {
  std::string name;  // upper case, as DOS shows it
  uint8_t attr = 0;
  int64_t size = 0;
  uint32_t time = 0;  // packed DOS date and time
};
// All entries of the folder of pattern ("C:\PLX\*.*", "*.ZIP", "X?.DAT") whose name
// matches (DOS wildcard rules) and whose attributes pass the DOS rule: files with no
// hidden/system/directory bit always, the others only when attr asks for them. Host
// names that are not valid 8.3 names are passed over and counted in *passed_over;
// symbolic links to folders are never listed. "." and ".." come first in a folder that
// is not a drive root when directories are asked for; the rest follow sorted by name.
// Several host spellings of one DOS name are listed once (as a lookup of that name finds
// it) and the others counted as passed over. Returns 0, 18 when nothing matched (an
// empty folder included), or 3 when the folder is missing, the drive unmapped or the
// pattern has no name part.
int FindFiles(std::string_view pattern, uint8_t attr, std::vector<SearchRec>& out,
              int* passed_over = nullptr);
// True when the pattern matches a name by the DOS wildcard rules (* and ?, per part).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---- Drives, date, environment ------------------------------------------------------
// Free and total bytes of a drive (0: current); -1 for an invalid drive.
int64_t DiskFree(char drive);
int64_t DiskSize(char drive);
// The memory the program can still use, in bytes: the system's available memory as the
// kernel reports it (MemAvailable), or its free memory where the kernel has no such figure.
int64_t MemoryAvailable();

struct Date {
  int year = 0, month = 0, day = 0;
  int day_of_week = 0;  // 0 Sunday
};
Date Today();
// The packed DOS date (day | month << 5 | (year - 1980) << 9) and time
// (second / 2 | minute << 5 | hour << 11) that directories and archives store.
constexpr uint16_t PackDosDate(int year, int month, int day) {
  return static_cast<uint16_t>(day | month << 5 | (year - 1980) << 9);
}
constexpr uint16_t PackDosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(second / 2 | minute << 5 | hour << 11);
}
// Fixes the date that Today reports (tests, the demo's reproducible bytes); nullopt frees it.
void SetToday(std::optional<Date> date);

// Host path of a program looked up as DOS does: the name ignoring case in the current
// directory, then in each folder of PATH. "" when absent.
std::string FindProgram(std::string_view name);

// ---- Fatal disk errors --------------------------------------------------------------
// A read, write or seek that fails on an open file ends the program: the terminal is
// given back, one line names the error number and the file, and the number is the exit
// code. Tests replace the handler (it must not return).
using FatalHandler = std::function<void(int error, const std::string& file)>;
void SetFatalHandler(FatalHandler handler);
[[noreturn]] void FatalDiskError(int error, const std::string& file);

// ---- Folder cache (tests, benchmarks) ------------------------------------------------
// How many times the layer has read a folder's names for its lookups since the start.
int64_t FolderScans();

// ---- Fault injection (tests) --------------------------------------------------------
// Every change the layer makes on a disk first passes an injection point: a create, a
// write (Write, TryWrite, TryCopyData), a flush (Flush, TryFlush, TryFlushData, FlushFolderOf and
// the folder flushes of Replace), a rename (Rename, Replace), a truncate or a delete. A test arms a
// plan to make the Nth point fail with a DOS error, or to end the process there as a crash would,
// and so proves that a write path leaves every file whole wherever it is cut off.
enum class FaultOp { kAny, kCreate, kWrite, kFlush, kRename, kTruncate, kDelete };
enum class FaultAction {
  kFail,  // the operation changes nothing and reports `error`; the stopping variants
          // (Write, Flush, Truncate) end the program through FatalDiskError
  kStop,  // the process ends with kFaultStopExit before the operation takes effect
  kTear,  // a write puts the first half of its bytes on the disk, then as kStop;
          // any other operation as kStop
};
struct FaultPlan {
  FaultOp op = FaultOp::kAny;
  int n = 0;  // the Nth point of that kind since the plan was armed; 0 only counts
  FaultAction action = FaultAction::kFail;
  int error = kWriteFault;
};
// The exit code of a process ended by kStop or kTear; no DOS error has this number.
constexpr int kFaultStopExit = 222;
// Arms a plan and starts the counts afresh; nullopt disarms and keeps the counts readable.
// Disarmed, a point costs one test of a flag.
void SetFaultPlan(std::optional<FaultPlan> plan);
// The points of a kind (kAny: of every kind) passed since the plan was armed, the one
// that failed or stopped included.
int FaultPointsPassed(FaultOp op = FaultOp::kAny);

}  // namespace dos

// ---- Child programs -----------------------------------------------------------------
// The one place that hands the terminal to another program. Nothing here goes through a
// shell: a program gets an argument vector, and a word of a command tail stays one
// argument whatever characters it holds.
namespace dos {

// The start directory in DOS form: the folder the host had current when the drives were
// set up (AdoptHostCurrentDirectory); "" before that.
std::string StartDirectory();

struct ChildResult {
  bool started = false;    // false: the program could not be started (not found, not allowed)
  int exit_code = -1;      // its exit status; -1 when a signal ended it
  int signal = 0;          // the signal that ended it, or 0
  bool timed_out = false;  // RunUnattended: ended by MORVEL when its time ran out
};
// Starts argv[0] (a host path) with argv in the host folder of the current DOS directory
// and waits for it. The terminal is handed over (the display suspended) for the run and
// taken back afterwards, however the child ended; with key_wait a key is awaited on the
// user's screen before it is taken back. MORVEL ignores SIGINT and SIGQUIT meanwhile;
// the child gets their default actions.
ChildResult RunChild(const std::vector<std::string>& argv, bool key_wait = false);
// Starts argv[0] (a host path) with argv in a host folder and waits for it, without the
// terminal: its standard input, output and error are /dev/null, so it can ask nothing and
// draws nothing. It runs in a process group of its own, and the whole group is killed when
// it is still running after time_limit (timed_out then).
ChildResult RunUnattended(const std::vector<std::string>& argv, const std::string& host_folder,
                          std::chrono::milliseconds time_limit);
// A host program by its exact name along PATH (a name with a "/" is taken as it is), for
// the programs MORVEL runs itself rather than in a DOS program's place; "" when absent.
std::string FindHostProgram(std::string_view name);

// A program the DOS program names stand for when the DOS program itself is absent: one
// row per stand-in, tried in table order for its DOS name. Each argument of args is
// copied as it is, except:
//   "$N"     word N (from 1) of the DOS command tail, a DOS path, as its absolute host path
//            (never read as an option: it starts with "/"); the stand-in is not run when
//            the path has no host form
//   "=N"     word N of the tail as it is (a member name)
//   either of the two may follow a literal prefix within one argument ("w=$3", "\\=3")
//   "$size"  (within an argument) the user's terminal as COLUMNSxROWS, one row kept for
//            the key wait
// program is a host program name looked up along PATH, or "$NAME": the program and leading
// words of the environment variable NAME, split at blanks.
// How a stand-in spells a member name with code page 437 letters (80h-FFh) that it
// matches and writes to disk: an "=N" word is handed over in that form.
enum class NameForm {
  kAsStored,    // the archive's own bytes (arj, arc)
  kInfoZip,     // unzip's ISO 8859-1 letter for each (80h Ç -> C7h)
  kLatin1Utf8,  // each byte read as ISO 8859-1 and written as UTF-8 (lha: 8Eh -> C2h 8Eh)
  kSevenBit,    // the top bit dropped, as nomarch does ("/" becomes "_")
  kUtf8,        // the code page 437 letter in UTF-8 (unar told -e 437: 8Eh Ä -> C3h 84h)
};
struct StandIn {
  std::string_view dos_name;  // upper case, as the DOS program is named
  std::string_view program;
  std::string_view args[10];
  bool key_wait;  // the stand-in ends at once; its screen stays until a key
  NameForm names = NameForm::kAsStored;
};
// The adapter table: the viewers and the archivers.
std::span<const StandIn> StandInTable();

struct ExternalProgram {
  std::string host_path;               // "" when neither the DOS program nor a stand-in is there
  const StandIn* stand_in = nullptr;   // nullptr: the DOS program itself
  std::vector<std::string> lead_args;  // the words after the program in "$NAME"
  // A DOS program the host cannot start itself runs through the sysop's launcher: its
  // host path and leading words (MORVEL_DOS_LAUNCHER); empty for any other program.
  std::vector<std::string> launcher;
  bool found() const { return !host_path.empty(); }
};
// The sysop's launcher of DOS programs (a DOS emulator or a wrapper around one), named in
// the environment variable MORVEL_DOS_LAUNCHER and split at blanks: it is run with the
// DOS program's host path and the DOS command tail's words.
inline constexpr const char* kLauncherVariable = "MORVEL_DOS_LAUNCHER";
// True for a file the host starts itself: an ELF program or a "#!" script. A DOS program
// on a FAT or NTFS mount looks executable but is neither.
bool HostCanStart(const std::string& host_path);
// The DOS program by name as DOS looks it up (FindProgram) when the host can start it,
// or when the sysop has a launcher for it; else the first stand-in of the table whose
// program is installed; else the DOS program all the same (its run fails and names it).
ExternalProgram LocateProgram(std::string_view dos_name);
// The argument vector that runs a located program with a DOS command tail: the DOS
// program gets the tail's words as they are (cut to the 126 characters of a DOS command
// tail), behind the launcher where it has one; a stand-in its row's arguments from the
// whole tail. Empty when a stand-in's path argument has no host form, or a name has no
// spelling for it.
std::vector<std::string> ProgramArguments(const ExternalProgram& program, std::string_view tail);
// A member name in the form the program matches and writes it (NameForm); the DOS
// program and most stand-ins take it as it is.
std::string StoredName(const ExternalProgram& program, std::string_view name);
// The program a run starts, for a message when the run fails: its host path, the
// launcher in front of it, or the DOS name a stand-in stands in for.
std::string ProgramTried(const ExternalProgram& program);

// Runs a located program with a DOS command tail: what is on the screen sent out, the
// work area and then the whole screen cleared (7 on 0), the terminal handed over, the
// screen cleared again and the cursor off afterwards, and the start directory current
// again. True when the program ran (whatever its exit status).
bool RunExternal(const ExternalProgram& program, std::string_view tail);

}  // namespace dos
