// Building blocks for tests that need a BBS on disk: FBOARDS.DAT records and .DIR files
// as bytes, ready for DosTest::WriteHostFile.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bbs/records.h"

namespace testing_support {

struct AreaSpec {
  std::string name;      // empty: a free slot
  std::string dir_file;  // DirFileName
  std::string download;  // DownloadPath, a DOS path ending in "\"
};

inline std::string FboardsBytes(const std::vector<AreaSpec>& areas) {
  std::string bytes;
  for (const AreaSpec& spec : areas) {
    bbs::AreaRecord area;
    area.AreaName = spec.name;
    area.DirFileName = spec.dir_file;
    area.DownloadPath = spec.download;
    area.UploadPath = spec.download;
    const auto raw = bbs::EncodeAreaRecord(area);
    bytes.append(raw.begin(), raw.end());
  }
  return bytes;
}

inline bbs::FileEntry MakeEntry(const std::string& padded_name, const std::string& description,
                                uint16_t downloads = 0, const std::string& date = "07/04/94") {
  bbs::FileEntry entry = bbs::BlankFileEntry();
  entry.FileName = padded_name;
  entry.Description = description;
  entry.Downloads = downloads;
  entry.Blocks = 1;
  entry.UploadedBy = "Sysop";
  entry.UploadDate = date;
  return entry;
}

// A header whose entry count is right, followed by the entries.
inline std::string DirBytes(const std::vector<bbs::FileEntry>& entries) {
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = static_cast<uint16_t>(entries.size());
  std::string bytes;
  auto append = [&bytes](const bbs::FileEntry& e) {
    const auto raw = bbs::EncodeFileEntry(e);
    bytes.append(raw.begin(), raw.end());
  };
  append(header);
  for (const bbs::FileEntry& e : entries) append(e);
  return bytes;
}

// `count` entries FILE0001.ZIP, FILE0002.ZIP, ... described "Entry n".
inline std::vector<bbs::FileEntry> NumberedEntries(int count) {
  std::vector<bbs::FileEntry> entries;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 4 - std::min<size_t>(4, number.size()), '0');
    entries.push_back(MakeEntry("FILE" + number + ".ZIP", "Entry " + std::to_string(i)));
  }
  return entries;
}

}  // namespace testing_support
