// Building FBOARDS.DAT and .DIR files for the tests of sorting, the detail editor and the
// creation of missing .DIR files.
#pragma once

#include <string>
#include <vector>

#include "bbs/records.h"
#include "bbs/state.h"
#include "fileops/screen_state.h"

namespace dir_files {

inline bbs::FileEntry Entry(const std::string& name, uint16_t blocks = 0,
                            const std::string& date = "07/04/94", uint16_t day = 3471) {
  bbs::FileEntry e = bbs::BlankFileEntry();
  e.FileName = name;
  e.Description = "About " + name;
  e.Blocks = blocks;
  e.UploadedBy = "Sysop";
  e.UploadDate = date;
  e.UploadDay = day;
  return e;
}

inline std::string Bytes(const bbs::FileEntry& e) {
  const auto raw = bbs::EncodeFileEntry(e);
  return std::string(raw.begin(), raw.end());
}

// A header counting `count` (the number of entries when negative) and the entries.
inline std::string DirBytes(const std::vector<bbs::FileEntry>& entries, int count = -1) {
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = static_cast<uint16_t>(count < 0 ? entries.size() : count);
  std::string out = Bytes(header);
  for (const auto& e : entries) out += Bytes(e);
  return out;
}

inline std::vector<bbs::FileEntry> Records(const std::string& bytes) {
  std::vector<bbs::FileEntry> out;
  for (size_t at = 0; at + bbs::kFileEntrySize <= bytes.size(); at += bbs::kFileEntrySize) {
    out.push_back(bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  }
  return out;
}

inline std::string Area(const std::string& name, const std::string& dir_name,
                        const std::string& download) {
  bbs::AreaRecord a;
  a.AreaName = name;
  a.DirFileName = dir_name;
  a.DownloadPath = download;
  const auto raw = bbs::EncodeAreaRecord(a);
  return std::string(raw.begin(), raw.end());
}

// The BBS lives in C:\PLX with its data directories below it.
inline void UsePlxGlobals() {
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.PrimaryDataDir = "C:\\PLX\\DATA1\\"; });
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SecondaryDataDir = "C:\\PLX\\DATA2\\"; });
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = "Joe Sysop"; });
  fileops::WorkingRecord = bbs::BlankFileEntry();
}

}  // namespace dir_files
