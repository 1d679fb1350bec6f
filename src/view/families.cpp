// Which reader lists which archive, and what the summary says for each family.
#include "tui/text.h"
#include "view/readers.h"

namespace view {

ArchiveFamily FamilyOfPath(std::string_view path) {
  // Searched anywhere in the name, in this order, as the view dispatch does.
  static constexpr struct {
    std::string_view text;
    ArchiveFamily family;
  } kTable[] = {{".ARC", ArchiveFamily::kArc}, {".PAK", ArchiveFamily::kArc},
                {".SDN", ArchiveFamily::kArc}, {".ARJ", ArchiveFamily::kArj},
                {".LZH", ArchiveFamily::kLzh}, {".ZIP", ArchiveFamily::kZip},
                {".ZOO", ArchiveFamily::kZoo}};
  std::string upper = tui::UpperCaseText(path);
  for (const auto& entry : kTable) {
    if (upper.find(entry.text) != std::string::npos) return entry.family;
  }
  return ArchiveFamily::kNone;
}

ReaderOutcome ReadArchiveDirectory(ArchiveFamily family, const ArchiveRequest& request,
                                   MemberTable& table) {
  switch (family) {
    case ArchiveFamily::kArc:
      return ReadArcDirectory(request, table);
    case ArchiveFamily::kZoo:
      return ReadZooDirectory(request, table);
    case ArchiveFamily::kZip:
      return ReadZipDirectory(request, table);
    case ArchiveFamily::kLzh:
      return ReadLzhDirectory(request, table);
    case ArchiveFamily::kArj:
      return ReadArjDirectory(request, table);
    case ArchiveFamily::kNone:
      break;
  }
  table = MemberTable{};
  return {ReadResult::kMessage, request.path + " is not an archive."};
}

std::string_view FamilyWord(ArchiveFamily family) {
  switch (family) {
    case ArchiveFamily::kArc:
      return "ARC";
    case ArchiveFamily::kZoo:
      return "ZOO";
    case ArchiveFamily::kZip:
      return "zip";
    case ArchiveFamily::kLzh:
      return "LZH";
    case ArchiveFamily::kArj:
      return "ARJ";
    case ArchiveFamily::kNone:
      break;
  }
  return "";
}

int RatioDecimals(ArchiveFamily family) {
  return family == ArchiveFamily::kArc || family == ArchiveFamily::kZoo ? 2 : 3;
}

}  // namespace view
