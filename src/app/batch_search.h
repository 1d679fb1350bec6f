// The find and dupes commands: the searches of the find and duplicate screens, printed as
// plain lines or one JSON document.
#pragma once

#include <ostream>

#include "app/options.h"
#include "fileops/search.h"

namespace app {

// Runs find or dupes over every area of the BBS already found and prints the report.
// Returns the exit code: 0, or 1 when some area's list could not be read (the others
// were searched).
// `bbs` is the BBS main directory, named first in the report.
int RunSearchCommand(const Options& options, const std::string& bbs);

void WriteFindPlain(const fileops::FindResult& found, std::ostream& out);
// `head` goes first inside the JSON object (the BBS fields, ", " after them).
void WriteFindJson(const fileops::FindResult& found, std::ostream& out,
                   const std::string& head = "");
void WriteDupesPlain(const fileops::DupesResult& dupes, bool by_content, std::ostream& out);
void WriteDupesJson(const fileops::DupesResult& dupes, std::ostream& out,
                    const std::string& head = "");

}  // namespace app
