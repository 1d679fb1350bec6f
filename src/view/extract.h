// One archive member taken out of its archive to be looked at: extracted with the family's
// archiver into the scratch folder MRVIEW below the start directory, shown with the viewer
// its name calls for, and deleted again.
#pragma once

#include <string>

namespace view {

// Enter on a member row: the member extracted, viewed (an archive in its own viewer) and
// deleted. ZOO, PAK and SDN members cannot be extracted one by one: a notice says so.
void ViewArchiveMember(const std::string& member, const std::string& archive_path);
// Runs the archive's extractor for the one member into MRVIEW; true when the member is
// there afterwards. A name that is not a plain 8.3 name (a folder, a drive, "..") is
// never handed to an archiver.
bool ExtractMember(const std::string& archive_path, const std::string& member);
// Deletes an extracted member and removes MRVIEW when that empties it. Only a file
// directly inside MRVIEW is deleted.
void DeleteExtractedMember(const std::string& path);

}  // namespace view
