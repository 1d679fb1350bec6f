// One archive member taken out of its archive to be looked at: extracted with the family's
// archiver into the scratch folder MRVIEW below the start directory, shown with the viewer
// its name calls for, and deleted again.
#pragma once

#include <string>

namespace view {

// Enter on a member row: the member extracted, viewed (an archive in its own viewer) and
// deleted. ZOO, PAK and SDN members cannot be extracted one by one: a notice says so.
void ViewArchiveMember(const std::string& member, const std::string& archive_path);
// Deletes an extracted member and removes MRVIEW when that empties it. Only a file
// directly inside MRVIEW is deleted.
void DeleteExtractedMember(const std::string& path);

}  // namespace view
