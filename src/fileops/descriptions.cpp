#include "fileops/descriptions.h"

#include <functional>
#include <vector>

#include "bbs/records.h"
#include "tui/text.h"
#include "view/member_bytes.h"

namespace fileops {
namespace {

constexpr char kCtrlZ = '\x1A', kEsc = '\x1B', kTab = '\t', kDelete = '\x7F';

// The member names looked for, in the order they are preferred.
const std::vector<std::string_view> kDescriptionMembers = {"FILE_ID.DIZ", "DESC.SDI"};

bool IsControl(unsigned char c) {
  return c < 0x20 || c == static_cast<unsigned char>(kDelete);
}

// The index just past an ANSI sequence "ESC [" parameters, intermediates, final byte that
// starts at `at`. A sequence cut short ends where its bytes stop fitting, so that a line
// break after it is still a line break.
size_t SkipEscape(std::string_view text, size_t at) {
  ++at;  // ESC
  if (at >= text.size() || text[at] != '[') return at;
  ++at;
  while (at < text.size() && text[at] >= 0x20 && text[at] <= 0x3F) ++at;
  if (at < text.size() && text[at] >= 0x40 && text[at] <= 0x7E) ++at;
  return at;
}

// The lines of the text with the sequences and control bytes gone.
std::vector<std::string> CleanLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == kEsc) {
      at = SkipEscape(text, at);
      continue;
    }
    ++at;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && at < text.size() && text[at] == '\n') ++at;
      lines.emplace_back();
    } else if (c == kTab) {
      lines.back() += ' ';
    } else if (!IsControl(static_cast<unsigned char>(c))) {
      lines.back() += c;
    }
  }
  return lines;
}

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace

std::string DescriptionFromDiz(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  std::string joined;
  for (const std::string& line : CleanLines(bytes)) {
    const std::string trimmed = tui::TrimCharacter(line, 'B', ' ');
    if (trimmed.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += trimmed;
  }
  std::string text = CollapseBlanks(joined);
  text.erase(0, text.find_first_not_of(". "));
  if (text.size() > bbs::kDescriptionLength) text.resize(bbs::kDescriptionLength);
  return tui::TrimCharacter(text, 'R', ' ');
}

std::string ArchiveDescriptions::Note() const {
  if (NotRead() == 0) return "";
  std::string kinds;
  const std::pair<int32_t, const char*> parts[] = {
      {too_large, "over 64 KB"}, {encrypted, "encrypted"}, {failed, "unreadable"}};
  for (const auto& [count, word] : parts) {
    if (count == 0) continue;
    kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + word;
  }
  return std::to_string(NotRead()) + " FILE_ID.DIZ not read (" + kinds + ")";
}

namespace {

// Takes the description from the members a visit gives: the first with any text wins; the
// first that could not be read says why, where none had text.
struct DescriptionVisit {
  std::string description;
  view::MemberRead not_read = view::MemberRead::kRead;

  bool operator()(const view::MemberBytes& member) {
    if (member.status != view::MemberRead::kRead) {
      if (not_read == view::MemberRead::kRead) not_read = member.status;
      return false;
    }
    description = DescriptionFromDiz(member.bytes);
    return !description.empty();
  }

  // The description, or "." with the reason counted.
  std::string Finish(ArchiveDescriptions& counts) const {
    if (!description.empty()) {
      ++counts.described;
      return description;
    }
    if (not_read == view::MemberRead::kTooLarge) ++counts.too_large;
    if (not_read == view::MemberRead::kEncrypted) ++counts.encrypted;
    if (not_read == view::MemberRead::kFailed) ++counts.failed;
    return ".";
  }
};

}  // namespace

std::string ArchiveDescription(const std::string& dos_path, ArchiveDescriptions& counts) {
  DescriptionVisit visit;
  view::VisitTopLevelMembers(dos_path, kDescriptionMembers, std::ref(visit));
  return visit.Finish(counts);
}

std::string ArchiveDescription(const dos::FolderHandle& folder, const dos::SearchRec& file,
                               ArchiveDescriptions& counts) {
  DescriptionVisit visit;
  view::VisitTopLevelMembers(folder, file, kDescriptionMembers, std::ref(visit));
  return visit.Finish(counts);
}

}  // namespace fileops
