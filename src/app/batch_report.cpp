/*
 * Turns a BatchReport into text: WritePlain prints one line per area and a total line, and
 * WriteJson prints the same fields as one JSON object. Both take the totals from Totals and the
 * undone areas from Failed, so the two forms agree. Count names are mapped to readable labels
 * through kLabels, with a second wording for dry runs; a name missing from the table is printed as
 * it stands. BBS texts are taken as code page 437 and converted to UTF-8 on output, while host
 * paths pass through unchanged.
 */
#include "app/batch_report.h"

#include <cstdio>

#include "dos/dos.h"
#include "tui/text.h"

namespace app {
namespace {

struct Label {
  const char* name;
  const char* done;     // the plain label after a real run
  const char* dry_run;  // ... after a dry run
};
constexpr Label kLabels[] = {
    {"entries", "entries", "entries"},
    {"moved", "records moved", "records would move"},
    {"headers", "headers corrected", "headers would be corrected"},
    {"created", "lists created", "lists would be created"},
    {"files", "files in the folder", "files in the folder"},
    {"added", "entries added", "entries would be added"},
    {"described", "descriptions from FILES.BBS", "descriptions from FILES.BBS"},
    {"diz", "descriptions from FILE_ID.DIZ", "descriptions from FILE_ID.DIZ"},
    {"filled", "descriptions filled", "descriptions would be filled"},
    {"lines", "lines written", "lines would be written"},
    {"removed", "entries removed", "entries would be removed"},
    {"offline", "entries taken offline", "entries would be taken offline"},
    {"online", "entries put online", "entries would be put online"},
    {"moved_entries", "entries moved", "entries would move"},
    {"copied_entries", "entries copied", "entries would be copied"},
    {"files_deleted", "files deleted", "files would be deleted"},
    {"files_moved", "files moved", "files would be moved"},
    {"files_copied", "files copied", "files would be copied"},
    {"skipped", "skipped", "would be skipped"},
    {"not_found", "entries gone meanwhile", "entries gone meanwhile"},
    {"failed", "failed", "would fail"},
    {"unmatched", "names matching nothing", "names matching nothing"},
};

std::string LabelOf(const std::string& name, bool dry_run) {
  for (const Label& l : kLabels) {
    // A linear search of the table; the first row with that name gives the label.
    if (name == l.name) return dry_run ? l.dry_run : l.done;
  }
  return name;
}

// Per area, entries always and the other counts when there is something to say; the total
// says every count.
std::string CountsText(const std::vector<std::pair<std::string, int64_t>>& counts, bool dry_run,
                       bool all) {
  std::string text;
  for (const auto& [name, value] : counts) {
    // With all false, {entries 0, moved 0, headers 3} gives "0 entries, 3 headers corrected":
    // entries always shows, and other zeros are dropped.
    if (!all && value == 0 && name != "entries") continue;
    text += (text.empty() ? "" : ", ") + std::to_string(value) + " " + LabelOf(name, dry_run);
  }
  return text;
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

std::string ErrorText(const AreaReport& area) {
  return "error " + std::to_string(area.error) + " (" + dos::ErrorText(area.error) + ") on " +
         area.error_file;
}

void JsonCounts(const std::vector<std::pair<std::string, int64_t>>& counts, std::ostream& out) {
  // Each pair starts with ", " because the caller has already written at least one field of the
  // object.
  for (const auto& [name, value] : counts) out << ", " << JsonString(name) << ": " << value;
}

}  // namespace

std::string JsonString(const std::string& text, bool cp437) {
  std::string out = "\"";
  // Code page 437 is converted first, so escaping works on UTF-8 bytes; bytes from 0x80 up pass
  // through as they are.
  for (const char c : cp437 ? tui::Cp437ToUtf8(text) : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int BatchReport::Failed() const {
  int failed = 0;
  // An area counts as not done whenever its error is nonzero.
  for (const AreaReport& a : areas) failed += a.error != 0;
  return failed;
}

std::vector<std::pair<std::string, int64_t>> BatchReport::Totals() const {
  std::vector<std::pair<std::string, int64_t>> totals;
  for (const AreaReport& a : areas) {
    for (const auto& [name, value] : a.counts) {
      // A linear search keeps names in first-seen order: {entries 3, moved 1} then {entries 2,
      // added 4} gives entries 5, moved 1, added 4.
      auto it = totals.begin();
      while (it != totals.end() && it->first != name) ++it;
      if (it == totals.end()) {
        totals.emplace_back(name, value);
      } else {
        it->second += value;
      }
    }
  }
  return totals;
}

void WriteBbsLine(const std::string& bbs, const std::string& bbs_host, std::ostream& out) {
  out << "BBS main directory " << tui::Cp437ToUtf8(bbs) << " (" << bbs_host << ")\n";
}

std::string BbsJsonFields(const std::string& bbs, const std::string& bbs_host) {
  // The host path is written with cp437 false, its bytes unchanged.
  return "\"bbs\": " + JsonString(bbs) + ", \"bbs_host\": " + JsonString(bbs_host, false) + ", ";
}

void WritePlain(const BatchReport& report, std::ostream& out) {
  WriteBbsLine(report.bbs, report.bbs_host, out);
  for (const AreaReport& a : report.areas) {
    out << tui::RightJustify(std::to_string(a.number), 4, ' ') << " " << tui::Cp437ToUtf8(a.name)
        << ": ";
    if (report.show_dir) out << a.dir << ": ";
    // An undone area shows only its error; its counts and notes are left off the plain line.
    if (a.error != 0) {
      out << ErrorText(a) << "\n";
      continue;
    }
    const std::string counts = CountsText(a.counts, report.dry_run, false);
    out << counts;
    if (!a.notes.empty()) {
      // A "; " separates notes from counts, and a notes_name other than "notes" goes before them,
      // as in "; missing no .DIR file".
      out << (counts.empty() ? "" : "; ")
          << (report.notes_name == "notes" ? "" : report.notes_name + " ") << Join(a.notes);
    }
    out << "\n";
  }
  const int failed = report.Failed();
  out << "Total: " << report.areas.size() << " areas";
  if (failed > 0) out << " (" << failed << " not done)";
  // The total passes all as true, so it lists zero counts too.
  const std::string counts = CountsText(report.Totals(), report.dry_run, true);
  if (!counts.empty()) out << "; " << counts;
  out << "\n";
  if (report.dry_run) out << "Dry run: nothing was changed.\n";
}

void WriteJson(const BatchReport& report, std::ostream& out) {
  out << "{\"command\": " << JsonString(report.command) << ", "
      << BbsJsonFields(report.bbs, report.bbs_host)
      << "\"dry_run\": " << (report.dry_run ? "true" : "false") << ",\n \"areas\": [";
  for (size_t i = 0; i < report.areas.size(); ++i) {
    const AreaReport& a = report.areas[i];
    out << (i == 0 ? "\n" : ",\n") << "  {\"area\": " << a.number
        << ", \"name\": " << JsonString(a.name) << ", \"dir\": " << JsonString(a.dir);
    // An undone area carries the error fields in place of its counts, but its notes are still
    // written below.
    if (a.error != 0) {
      out << ", \"error\": " << a.error
          << ", \"error_text\": " << JsonString(dos::ErrorText(a.error))
          << ", \"error_file\": " << JsonString(a.error_file);
    } else {
      JsonCounts(a.counts, out);
    }
    out << ", " << JsonString(report.notes_name) << ": [";
    for (size_t k = 0; k < a.notes.size(); ++k) out << (k ? ", " : "") << JsonString(a.notes[k]);
    out << "]}";
  }
  // "failed" in the total is the number of undone areas, and the summed counts follow it.
  out << "],\n \"total\": {\"areas\": " << report.areas.size()
      << ", \"failed\": " << report.Failed();
  JsonCounts(report.Totals(), out);
  out << "}}\n";
}

}  // namespace app
