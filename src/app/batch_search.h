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
int RunSearchCommand(const Options& options);

void WriteFindPlain(const fileops::FindResult& found, std::ostream& out);
void WriteFindJson(const fileops::FindResult& found, std::ostream& out);
void WriteDupesPlain(const fileops::DupesResult& dupes, bool by_content, std::ostream& out);
void WriteDupesJson(const fileops::DupesResult& dupes, std::ostream& out);

}  // namespace app
