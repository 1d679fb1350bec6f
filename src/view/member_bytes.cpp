// One member's bytes: found through the family's directory reader, unpacked in the process
// for ZIP (zlib) and LZH (libarchive), taken out by an unattended archiver for the rest.
//
// Everything about the member comes from whoever uploaded the archive: sizes are checked
// against the limit before anything is unpacked and again while it is, the CRC is checked
// where the archive gives one, and an archiver only ever writes into a folder of its own
// that is removed afterwards.
#include "view/member_bytes.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "dos/dos.h"
#include "tui/text.h"

namespace view {
namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;
std::chrono::milliseconds archiver_time_limit{10000};

// Deflate makes no member much larger than it was; packed data far beyond the limit is
// not a small member, whatever its header says.
constexpr int64_t kPackedLimit = kMemberBytesLimit + 4096;
// An LZH header, the largest a member has, counts its size in 16 bits.
constexpr int64_t kHeaderLimit = 0x10000;
constexpr int kZipStored = 0, kZipDeflated = 8;

MemberBytes Result(const MemberPlace& place, MemberRead status, std::string bytes = {}) {
  return {place.stored_name, status, std::move(bytes)};
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The bytes of a member's data (with its header, for LZH), or nullopt when they are not all
// there.
std::optional<std::string> PackedBytes(ArchiveSource& source, int64_t from, int64_t to) {
  if (from < 0 || to < from || to - from > kHeaderLimit + kPackedLimit) return std::nullopt;
  std::string bytes(static_cast<size_t>(to - from), '\0');
  if (!ReadExact(source, from, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

// Raw deflate (no zlib header), stopped one byte past the limit.
MemberRead Inflate(const std::string& packed, std::string& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return MemberRead::kFailed;
  out.assign(static_cast<size_t>(kMemberBytesLimit) + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  if (static_cast<int64_t>(out.size()) > kMemberBytesLimit) return MemberRead::kTooLarge;
  return status == Z_STREAM_END ? MemberRead::kRead : MemberRead::kFailed;
}

MemberBytes ReadZipMember(ArchiveSource& source, const MemberPlace& place) {
  if (place.encrypted) return Result(place, MemberRead::kEncrypted);
  if (place.original > kMemberBytesLimit) return Result(place, MemberRead::kTooLarge);
  if (place.method != kZipStored && place.method != kZipDeflated)
    return Result(place, MemberRead::kFailed);
  if (place.packed > kPackedLimit) return Result(place, MemberRead::kFailed);
  const std::optional<std::string> packed =
      PackedBytes(source, place.data, place.data + place.packed);
  if (!packed) return Result(place, MemberRead::kFailed);
  std::string bytes;
  if (place.method == kZipStored) {
    bytes = *packed;
  } else if (MemberRead read = Inflate(*packed, bytes); read != MemberRead::kRead) {
    return Result(place, read);
  }
  if (static_cast<int64_t>(bytes.size()) > kMemberBytesLimit)
    return Result(place, MemberRead::kTooLarge);
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  if (crc != place.crc) return Result(place, MemberRead::kFailed);
  return Result(place, MemberRead::kRead, std::move(bytes));
}

// An LZH archive is its members one after the other, so one member's header and data,
// closed by the end mark, are an archive of that member alone: libarchive unpacks it
// without walking the archive a second time.
MemberBytes ReadLzhMember(ArchiveSource& source, const MemberPlace& place) {
  if (place.original > kMemberBytesLimit) return Result(place, MemberRead::kTooLarge);
  if (place.packed > kPackedLimit) return Result(place, MemberRead::kFailed);
  std::optional<std::string> slice = PackedBytes(source, place.header, place.data + place.packed);
  if (!slice) return Result(place, MemberRead::kFailed);
  slice->push_back('\0');
  struct archive* reader = archive_read_new();
  archive_read_support_format_lha(reader);
  MemberRead status = MemberRead::kFailed;
  std::string bytes;
  struct archive_entry* entry = nullptr;
  if (archive_read_open_memory(reader, slice->data(), slice->size()) == ARCHIVE_OK &&
      archive_read_next_header(reader, &entry) >= ARCHIVE_WARN) {
    char block[16 * 1024];
    for (;;) {
      const la_ssize_t got = archive_read_data(reader, block, sizeof block);
      if (got < 0) break;
      if (got == 0) {
        status = MemberRead::kRead;
        break;
      }
      bytes.append(block, static_cast<size_t>(got));
      if (static_cast<int64_t>(bytes.size()) > kMemberBytesLimit) {
        status = MemberRead::kTooLarge;
        break;
      }
    }
  }
  archive_read_free(reader);
  return Result(place, status, status == MemberRead::kRead ? std::move(bytes) : std::string());
}

// ---- Unattended archivers ------------------------------------------------------------
// Each takes one named member out of an archive into its working folder (or the folder
// named), without stored folders, overwriting, asking nothing. "%a" the archive's host
// path, "%d" the scratch folder, "%m" the member's stored name (after "--" where the
// tool honours it; arc takes every word after the archive as a name). In the order tried.
struct Extractor {
  DirectoryReader family;  // the family, named by its directory reader
  std::string_view program;
  std::string_view args[10];
};
constexpr Extractor kExtractors[] = {
    {ReadArjDirectory, "arj", {"e", "-y", "%a", "--", "%m"}},
    {ReadArjDirectory, "unar", {"-q", "-f", "-D", "-nr", "-o", "%d", "%a", "--", "%m"}},
    {ReadArcDirectory, "nomarch", {"-U", "%a", "--", "%m"}},
    {ReadArcDirectory, "arc", {"xo", "%a", "%m"}},
    {ReadArcDirectory, "unar", {"-q", "-f", "-D", "-nr", "-o", "%d", "%a", "--", "%m"}},
    {ReadZooDirectory, "unar", {"-q", "-f", "-D", "-nr", "-o", "%d", "%a", "--", "%m"}},
};

// A folder of our own under the host's temporary folder (mode 0700), removed with all it
// holds when the member has been read.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "morvel-member-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string path;
};

std::vector<std::string> ExtractorArguments(const Extractor& row, const std::string& program,
                                            const std::string& archive, const std::string& folder,
                                            const std::string& member) {
  std::vector<std::string> argv{program};
  for (std::string_view arg : row.args) {
    if (arg.empty()) break;
    if (arg == "%a") {
      argv.push_back(archive);
    } else if (arg == "%d") {
      argv.push_back(folder);
    } else if (arg == "%m") {
      argv.push_back(member);
    } else {
      argv.emplace_back(arg);
    }
  }
  return argv;
}

// The member as the archiver left it in the folder: a regular file (never a link) of the
// member's name in any case.
MemberBytes CollectExtracted(const MemberPlace& place, const std::string& folder) {
  std::error_code ec;
  for (const fs::directory_entry& found : fs::directory_iterator(folder, ec)) {
    if (!SameNameIgnoringCase(found.path().filename().string(), place.stored_name)) continue;
    if (!fs::is_regular_file(found.symlink_status(ec))) continue;
    const auto size = fs::file_size(found.path(), ec);
    if (ec) break;
    if (size > static_cast<uintmax_t>(kMemberBytesLimit))
      return Result(place, MemberRead::kTooLarge);
    std::ifstream in(found.path(), std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) break;
    return Result(place, MemberRead::kRead, std::move(bytes));
  }
  return Result(place, MemberRead::kFailed);
}

// `deadline`: the archive's time runs out then, whichever of its members is being read.
MemberBytes ExtractMemberUnattended(DirectoryReader family, const std::string& host_archive,
                                    const MemberPlace& place,
                                    std::chrono::steady_clock::time_point deadline) {
  if (place.encrypted) return Result(place, MemberRead::kEncrypted);
  if (place.original > kMemberBytesLimit) return Result(place, MemberRead::kTooLarge);
  if (Clock::now() >= deadline) return Result(place, MemberRead::kFailed);
  for (const Extractor& row : kExtractors) {
    if (row.family != family) continue;
    const std::string program = dos::FindHostProgram(row.program);
    if (program.empty()) continue;
    ScratchFolder scratch;
    if (scratch.path.empty()) break;
    const dos::ChildResult run = dos::RunUnattended(
        ExtractorArguments(row, program, host_archive, scratch.path, place.stored_name),
        scratch.path,
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (!run.started || run.timed_out) break;
    return CollectExtracted(place, scratch.path);
  }
  return Result(place, MemberRead::kFailed);
}

bool AtTopLevel(std::string_view stored_name) {
  return stored_name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

void SetArchiverTimeLimit(std::chrono::milliseconds limit) {
  archiver_time_limit = limit;
}

MemberBytes ReadPlacedMember(DirectoryReader reader, ArchiveSource& source,
                             const MemberPlace& place) {
  if (reader == ReadZipDirectory) return ReadZipMember(source, place);
  if (reader == ReadLzhDirectory) return ReadLzhMember(source, place);
  return Result(place, MemberRead::kFailed);
}

namespace {

// The visit on an archive already open; `name` is its file name, upper case.
int VisitOpened(const FamilyRow& row, const std::string& name, HostFileSource& source,
                const std::vector<std::string_view>& names, const MemberVisit& visit) {
  const DirectoryReader family = row.reader;
  if (source.Size() < row.smallest_with_member) return 0;
  ArchiveRequest request{&source, name};
  MemberTable table;
  // A reader that meets damage keeps the members it listed before it: they are whole.
  family(request, table);

  const auto deadline = Clock::now() + archiver_time_limit;
  int visited = 0;
  for (std::string_view wanted : names) {
    for (const MemberPlace& place : table.Places) {
      if (!AtTopLevel(place.stored_name) || !SameNameIgnoringCase(place.stored_name, wanted))
        continue;
      const MemberBytes member =
          family == ReadZipDirectory || family == ReadLzhDirectory
              ? ReadPlacedMember(family, source, place)
              : ExtractMemberUnattended(family, source.HostPath(), place, deadline);
      ++visited;
      if (visit(member)) return visited;
      break;  // the first member of a name counts
    }
  }
  return visited;
}

}  // namespace

int VisitTopLevelMembers(const std::string& dos_path, const std::vector<std::string_view>& names,
                         const MemberVisit& visit) {
  // The family and the readers' name rules look at the file's own name, never at the
  // folders above it (C:\FILES.ZIP\README.TXT is no archive).
  const std::string name = tui::UpperCaseText(dos_path.substr(dos_path.find_last_of("\\:") + 1));
  const FamilyRow* row = FamilyOf(name);
  if (row == nullptr) return 0;
  const std::optional<std::string> host = dos::HostPath(dos_path);
  HostFileSource source;
  if (!host || !source.Open(*host)) return 0;
  return VisitOpened(*row, name, source, names, visit);
}

int VisitTopLevelMembers(const dos::FolderHandle& folder, const dos::SearchRec& file,
                         const std::vector<std::string_view>& names, const MemberVisit& visit) {
  const FamilyRow* row = FamilyOf(file.name);
  // The size the search gave settles a file too short for any member without opening it.
  if (row == nullptr || file.size < row->smallest_with_member) return 0;
  HostFileSource source;
  if (!source.Open(folder, file.name)) return 0;
  return VisitOpened(*row, file.name, source, names, visit);
}

}  // namespace view
