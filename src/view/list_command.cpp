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

}  // namespace

int ListArchive(const std::string& host_path, std::ostream& out, std::ostream& err) {
  std::string shown = tui::UpperCaseText(host_path);
  std::string name = tui::UpperCaseText(FileNameOf(host_path));
  const FamilyRow* family = FamilyOf(name);
  if (family == nullptr) {
    err << "morvel: " << host_path
        << ": not an archive that MORVEL lists (.ARC .PAK .SDN .ZOO .ZIP .LZH .ARJ)\n";
    return 1;
  }
  HostFileSource source;
  if (!source.Open(host_path)) {
    err << "morvel: " << host_path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (source.Size() < 1 || !SuffixRuleOk(*family, name)) {
    err << CannotReadText(shown) << "\n";
    return 1;
  }
  MemberTable table;
  ReaderOutcome outcome = family->reader({&source, shown, true}, table);
  if (outcome.result != ReadResult::kListed) {
    err << outcome.message << "\n";
    return 1;
  }
  out << "Current file : " << table.CurrentArchive << "\n"
      << family->stored_word << table.MemberCount << "\n"
      << "% of Original size  : "
      << SizeRatioPercent(table.TotalCompressed, table.TotalOriginal, family->ratio_decimals) << "\n"
      << "Size Compressed    : " << table.TotalCompressed << "\n"
      << "Size Uncompressed  : " << table.TotalOriginal << "\n"
      << family->column_header << "\n";
  for (const std::string& row : table.Rows) out << "   " << row << "\n";
  return out.good() ? 0 : 1;
}

}  // namespace view
