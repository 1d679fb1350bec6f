// `morvel --list FILE`: what the archive viewer would show, as plain text for the shell.
#pragma once

#include <ostream>
#include <string>

namespace view {

// Lists the archive at a host path: the summary (current file, member count, ratio, both
// totals), the column header and one line per member row. The family comes from the file's
// name as the view dispatch chooses it. Returns 0 when the archive was listed, 1 (with the
// reason on err) when it could not be; damage that ends the program on the BBS screen ends
// only this listing.
int ListArchive(const std::string& host_path, std::ostream& out, std::ostream& err);

}  // namespace view
