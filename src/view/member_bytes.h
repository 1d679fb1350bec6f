// One small member's bytes taken out of an archive without the screen: what the lost-file
// scan and the FILES.BBS import need to read the description an upload carries
// (FILE_ID.DIZ). The archive's directory is read once by its family's reader, which finds
// the member and where it lies; only that member is then unpacked:
//
//   ZIP       in the process: stored, or deflated through zlib, its CRC-32 checked
//   LZH       in the process: the member's header and data handed to libarchive, which
//             unpacks -lh0-, -lh5-, -lh6- and -lh7- and checks the CRC
//   ARJ, ARC  (PAK, SDN) and ZOO: an unattended archiver (arj, nomarch, arc, unar) takes the
//             member out into a private scratch folder under a time limit; the folder is
//             removed afterwards, whatever happened
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "view/members.h"
#include "view/readers.h"

namespace view {

// A member larger than this is never unpacked.
constexpr int64_t kMemberBytesLimit = 64 * 1024;

enum class MemberRead {
  kRead,       // bytes holds the member
  kTooLarge,   // over kMemberBytesLimit
  kEncrypted,  // the archive says the member is encrypted
  kFailed,     // damaged, a method no reader here unpacks, no archiver, or out of time
};
struct MemberBytes {
  std::string stored_name;  // the member as the archive names it
  MemberRead status = MemberRead::kFailed;
  std::string bytes;
};

// Called for each wanted member found, in the order of the wanted names; true stops.
using MemberVisit = std::function<bool(const MemberBytes& member)>;
// Reads the archive at a DOS path with the reader of the family its name gives and visits
// the members whose stored name, ignoring case, is one of `names` at the archive's top
// level (never in a folder): the first member of each name, in the order of `names`. A file
// of no family, one that cannot be opened and one that holds none of the names visit
// nothing. Returns the number of members visited.
int VisitTopLevelMembers(const std::string& dos_path, const std::vector<std::string_view>& names,
                         const MemberVisit& visit);
// The same for a file a search of a folder held open found (its name upper case, as the
// search gives it): opened relative to the folder, and not at all when its size is below
// the smallest archive of its family that holds a member.
int VisitTopLevelMembers(const dos::FolderHandle& folder, const dos::SearchRec& file,
                         const std::vector<std::string_view>& names, const MemberVisit& visit);

// The in-process step alone, for the ZIP and LZH members of an archive read from any
// source (tests and the fuzzer); the family is named by its directory reader. Other
// families' members give kFailed here.
MemberBytes ReadPlacedMember(DirectoryReader reader, ArchiveSource& source,
                             const MemberPlace& place);

// How long the archivers may take over one archive, its members together (10 seconds unless
// a test sets it).
void SetArchiverTimeLimit(std::chrono::milliseconds limit);

}  // namespace view
