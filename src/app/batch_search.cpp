/*
 * Carries out the find and duplicate batch commands and prints their results as plain text or as
 * JSON. RunSearchCommand prints the BBS line for plain output, or keeps the same fields as the
 * JSON head. It runs FindEntries or one of the duplicate searches, with a progress callback only
 * when standard error is a terminal, then clears the progress line and writes the result. Lists
 * that could not be read are printed as failures and make the exit code 1. When the search returns
 * an error, no result is written and the error goes to FboardsUnreadable.
 */
#include "app/batch_search.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/batch_report.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tui/text.h"

namespace app {

namespace {

std::string Utf8(const std::string& cp437) {
  return tui::Cp437ToUtf8(cp437);
}

// Where the entry is: area number and name, record number and file name.
std::string EntryText(const fileops::EntryRef& e) {
  // Fixed columns: area number right-justified in 4, area name in 20, "#" and record in 6, file
  // name in 12.
  return tui::RightJustify(std::to_string(e.area), 4, ' ') + " " +
         tui::LeftJustify(Utf8(e.area_name), 20, ' ') + " #" +
         tui::LeftJustify(std::to_string(e.record), 6, ' ') + tui::LeftJustify(e.name, 12, ' ');
}

void WriteFailuresPlain(const std::vector<fileops::AreaFailure>& failures, std::ostream& out) {
  for (const fileops::AreaFailure& f : failures) {
    out << tui::RightJustify(std::to_string(f.area), 4, ' ') << " " << Utf8(f.area_name)
        << ": error " << f.error << " (" << dos::ErrorText(f.error) << ") on " << f.file << "\n";
  }
}

void WriteFailuresJson(const std::vector<fileops::AreaFailure>& failures, std::ostream& out) {
  out << "\"failures\": [";
  for (size_t i = 0; i < failures.size(); ++i) {
    const fileops::AreaFailure& f = failures[i];
    out << (i ? ", " : "") << "{\"area\": " << f.area
        << ", \"area_name\": " << JsonString(f.area_name) << ", \"error\": " << f.error
        << ", \"error_text\": " << JsonString(dos::ErrorText(f.error))
        << ", \"error_file\": " << JsonString(f.file) << "}";
  }
  out << "]";
}

// Progress goes to standard error only when a person is watching it.
void ShowProgress(const fileops::SearchProgress& p) {
  // A nonzero files_total means the comparing phase; files_done + 1 shows the file in hand counted
  // from 1, so 0 done of 10 reads "1 of 10".
  if (p.files_total > 0) {
    std::fprintf(stderr, "\rmorvel: comparing file %lld of %lld\x1b[K",
                 static_cast<long long>(p.files_done + 1), static_cast<long long>(p.files_total));
  } else {
    std::fprintf(stderr, "\rmorvel: reading area %d\x1b[K", p.area);
  }
}

}  // namespace

void WriteFindPlain(const fileops::FindResult& found, std::ostream& out) {
  for (const fileops::FoundEntry& m : found.matches) {
    out << EntryText(m) << " "
        << tui::RightJustify(m.size >= 0 ? std::to_string(m.size) : "-", 10, ' ') << " "
        << tui::LeftJustify(m.date, 8, ' ') << " " << Utf8(m.description) << "\n";
  }
  WriteFailuresPlain(found.failures, out);
  out << "Total: " << found.matches.size() << " found in " << found.areas << " areas, "
      << found.entries << " entries";
  if (!found.failures.empty()) out << " (" << found.failures.size() << " lists not read)";
  out << "\n";
}

void WriteFindJson(const fileops::FindResult& found, std::ostream& out, const std::string& head) {
  out << "{" << head << "\"matches\": [";
  for (size_t i = 0; i < found.matches.size(); ++i) {
    const fileops::FoundEntry& m = found.matches[i];
    out << (i ? ",\n  " : "\n  ") << "{\"area\": " << m.area
        << ", \"area_name\": " << JsonString(m.area_name) << ", \"record\": " << m.record
        << ", \"name\": " << JsonString(m.name)
        << ", \"description\": " << JsonString(m.description)
        << ", \"size\": " << (m.size >= 0 ? std::to_string(m.size) : "null")
        << ", \"date\": " << JsonString(m.date) << "}";
  }
  out << "],\n ";
  WriteFailuresJson(found.failures, out);
  out << ",\n \"areas\": " << found.areas << ", \"entries\": " << found.entries << "}\n";
}

void WriteDupesPlain(const fileops::DupesResult& dupes, bool by_content, std::ostream& out) {
  int64_t entries = 0;
  for (size_t g = 0; g < dupes.groups.size(); ++g) {
    // A blank line separates one group from the next.
    if (g > 0) out << "\n";
    for (const fileops::EntryRef& e : dupes.groups[g].entries) {
      out << EntryText(e);
      if (by_content) out << " " << tui::RightJustify(std::to_string(e.size), 10, ' ');
      out << "\n";
      ++entries;
    }
  }
  WriteFailuresPlain(dupes.failures, out);
  out << "Total: " << dupes.groups.size() << " groups, " << entries << " entries, in "
      << dupes.areas << " areas";
  if (by_content) {
    out << "; " << dupes.compared << " files compared, " << dupes.missing
        << " entries without their file";
    // Unreadable files are mentioned only when there are any.
    if (dupes.unreadable > 0) out << ", " << dupes.unreadable << " files not readable";
  }
  if (!dupes.failures.empty()) out << " (" << dupes.failures.size() << " lists not read)";
  out << "\n";
}

void WriteDupesJson(const fileops::DupesResult& dupes, std::ostream& out, const std::string& head) {
  out << "{" << head << "\"groups\": [";
  for (size_t g = 0; g < dupes.groups.size(); ++g) {
    out << (g ? ",\n  " : "\n  ") << "{\"entries\": [";
    const auto& entries = dupes.groups[g].entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      const fileops::EntryRef& e = entries[i];
      out << (i ? ", " : "") << "{\"area\": " << e.area << ", \"record\": " << e.record
          << ", \"name\": " << JsonString(e.name);
      // Unlike find, a negative size is left out of the entry rather than written as null.
      if (e.size >= 0) out << ", \"size\": " << e.size;
      out << "}";
    }
    out << "]}";
  }
  out << "],\n ";
  WriteFailuresJson(dupes.failures, out);
  out << ",\n \"areas\": " << dupes.areas << ", \"entries\": " << dupes.entries
      << ", \"missing\": " << dupes.missing << "}\n";
}

int RunSearchCommand(const Options& options, const std::string& bbs) {
  // A DOS path with no host folder gives an empty host in the report.
  const std::string bbs_host = dos::HostPath(bbs).value_or("");
  const std::string head = BbsJsonFields(bbs, bbs_host);
  if (!options.json) WriteBbsLine(bbs, bbs_host, std::cout);
  const Progress watched;
  // With no terminal on standard error, an empty function is passed, so no progress is drawn.
  const fileops::SearchProgressFn progress =
      watched.on ? fileops::SearchProgressFn(ShowProgress) : fileops::SearchProgressFn();
  int error = 0;
  size_t failures = 0;
  if (options.command == Command::kFind) {
    // A text search uses all the words of find; a name search uses only the first one as its
    // pattern.
    const fileops::FindQuery query = options.text ? fileops::DescriptionWords(options.find)
                                                  : fileops::NamePattern(options.find.front());
    const fileops::FindResult found = fileops::FindEntries(query, progress);
    // The progress line is cleared before any output, so it does not mix with the report on a
    // terminal.
    watched.Clear();
    error = found.error;
    failures = found.failures.size();
    if (error == 0)
      options.json ? WriteFindJson(found, std::cout, head) : WriteFindPlain(found, std::cout);
  } else {
    const fileops::DupesResult dupes = options.content ? fileops::FindContentDuplicates(progress)
                                                       : fileops::FindNameDuplicates(progress);
    watched.Clear();
    error = dupes.error;
    failures = dupes.failures.size();
    if (error == 0) {
      options.json ? WriteDupesJson(dupes, std::cout, head)
                   : WriteDupesPlain(dupes, options.content, std::cout);
    }
  }
  if (error != 0) {
    FboardsUnreadable(error);
  }
  std::cout.flush();
  // The exit code reflects only the lists not read: 1 when there is any, else 0.
  return failures > 0 ? 1 : 0;
}

}  // namespace app
