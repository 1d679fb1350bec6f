#include "view/list_command.h"

#include <cerrno>
#include <cstring>

#include "tui/text.h"
#include "view/readers.h"

namespace view {

namespace {

std::string FileNameOf(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// The ARC viewer reads only names whose first "." starts one of its three extensions.
bool ArcExtensionOk(std::string_view upper_name) {
  size_t dot = upper_name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = upper_name.substr(dot, 4);
  return ext == ".ARC" || ext == ".PAK" || ext == ".SDN";
}

}  // namespace

int ListArchive(const std::string& host_path, std::ostream& out, std::ostream& err) {
  std::string shown = tui::UpperCaseText(host_path);
  std::string name = tui::UpperCaseText(FileNameOf(host_path));
  ArchiveFamily family = FamilyOfPath(name);
  if (family == ArchiveFamily::kNone) {
    err << "morvel: " << host_path
        << ": not an archive that MORVEL lists (.ARC .PAK .SDN .ZOO .ZIP .LZH .ARJ)\n";
    return 1;
  }
  HostFileSource source;
  if (!source.Open(host_path)) {
    err << "morvel: " << host_path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (source.Size() < 1 || (family == ArchiveFamily::kArc && !ArcExtensionOk(name))) {
    err << CannotReadText(shown) << "\n";
    return 1;
  }
  MemberTable table;
  ReaderOutcome outcome = ReadArchiveDirectory(family, {&source, shown, true}, table);
  if (outcome.result != ReadResult::kListed) {
    err << outcome.message << "\n";
    return 1;
  }
  out << "Current file : " << table.CurrentArchive << "\n"
      << "Files stored in " << FamilyWord(family) << " : " << table.MemberCount << "\n"
      << "% of Original size  : "
      << SizeRatioPercent(table.TotalCompressed, table.TotalOriginal, RatioDecimals(family)) << "\n"
      << "Size Compressed    : " << table.TotalCompressed << "\n"
      << "Size Uncompressed  : " << table.TotalOriginal << "\n"
      << (family == ArchiveFamily::kArc
              ? "   Filename     OrigSize CompSize    % Method    Date    Time\n"
              : "   Filename     OrigSize CompSize    % Method    Date     Time\n");
  for (const std::string& row : table.Rows) out << "   " << row << "\n";
  return out.good() ? 0 : 1;
}

}  // namespace view
