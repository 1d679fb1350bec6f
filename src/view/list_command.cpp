#include "view/list_command.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

#include "tui/text.h"
#include "view/readers.h"

namespace view {

namespace {

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) writes UTF-8; the C locale does not.
bool LocaleIsUtf8() {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  ::freelocale(locale);
  return utf8;
}

// A control byte as cat -v shows it: ^@ to ^_, and ^? for DEL.
void AppendControl(std::string& out, unsigned char c) {
  out += '^';
  out += c == 0x7F ? '?' : static_cast<char>(c + 0x40);
}

// What becomes of the bytes 80h-FFh.
enum class HighBytes {
  kAsTheyAre,  // a host path: already in the locale's own bytes
  kUtf8,       // code page 437 letters as their UTF-8 glyphs
  kCatV,       // "M-" and the low byte, as cat -v writes them
};

// Member names come from the archive, that is from whoever uploaded it: an ESC in one
// must not reach the user's terminal as a command. Control bytes are shown as cat -v shows
// them; the code page 437 letters 80h-FFh become their UTF-8 glyphs where the locale is
// UTF-8, else cat -v's "M-" form, so that nothing raw is written either way.
std::string VisibleText(std::string_view text, HighBytes high) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      AppendControl(out, c);
    } else if (c < 0x80 || high == HighBytes::kAsTheyAre) {
      out += ch;
    } else if (high == HighBytes::kUtf8) {
      out += tui::Cp437ToUtf8(std::string_view(&ch, 1));
    } else {
      out += "M-";
      const auto low = static_cast<unsigned char>(c - 0x80);
      if (low < 0x20 || low == 0x7F) {
        AppendControl(out, low);
      } else {
        out += static_cast<char>(low);
      }
    }
  }
  return out;
}

}  // namespace

int ListArchive(const std::string& host_path, std::ostream& out, std::ostream& err) {
  // The path is the user's own, in the locale's bytes; only control bytes are shown.
  const std::string shown = VisibleText(tui::UpperCaseText(host_path), HighBytes::kAsTheyAre);
  const std::string named = VisibleText(host_path, HighBytes::kAsTheyAre);
  const FamilyRow* family = FamilyOf(tui::UpperCaseText(host_path));
  if (family == nullptr) {
    err << "morvel: " << named
        << ": not an archive that MORVEL lists (.ARC .PAK .SDN .ZOO .ZIP .LZH .ARJ)\n";
    return 1;
  }
  HostFileSource source;
  if (!source.Open(host_path)) {
    err << "morvel: " << named << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (source.Size() < 1) {
    err << CannotReadText(shown) << "\n";
    return 1;
  }
  MemberTable table;
  ReaderOutcome outcome = family->reader({&source, shown}, table);
  if (outcome.result != ReadResult::kListed) {
    err << outcome.message << "\n";
    return 1;
  }
  const HighBytes high = LocaleIsUtf8() ? HighBytes::kUtf8 : HighBytes::kCatV;
  out << "Current file : " << table.CurrentArchive << "\n"
      << family->stored_label << table.MemberCount << "\n"
      << "% of Original size  : "
      << SizeRatioPercent(table.TotalCompressed, table.TotalOriginal, family->ratio_decimals)
      << "\n"
      << "Size Compressed    : " << table.TotalCompressed << "\n"
      << "Size Uncompressed  : " << table.TotalOriginal << "\n"
      << family->column_header << "\n";
  for (const std::string& row : table.Rows) out << "   " << VisibleText(row, high) << "\n";
  return out.good() ? 0 : 1;
}

}  // namespace view
