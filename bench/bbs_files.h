// What the whole-process benchmarks write and run: a STATUS.DAT, FBOARDS.DAT records and
// .DIR headers as bytes, and a timed run of a program.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bbs/records.h"
#include "best_time.h"
#include "support/process.h"

namespace bench {

inline std::string Bytes(const auto& raw) {
  return std::string(raw.begin(), raw.end());
}

inline std::string Status() {
  bbs::StatusRecord status;
  status.SysopName = "Sysop";
  status.BbsVersion = "2.6d";
  std::vector<uint8_t> bytes(bbs::kStatusRecordSize, 0);
  bbs::EncodeStatusRecord(status, bytes.data());
  return Bytes(bytes);
}

// An area whose list and files lie in C:\FILES\<folder>\.
inline std::string AreaBytes(const std::string& name, const std::string& folder) {
  bbs::AreaRecord area;
  area.AreaName = name;
  area.DirFileName = folder;
  area.DownloadPath = "C:\\FILES\\" + folder + "\\";
  area.UploadPath = "C:\\UPLOAD\\";
  return Bytes(bbs::EncodeAreaRecord(area));
}

// Area number n of a benchmark's BBS: its record appended to `fboards`, named "Area Pnnn"
// for the folder Pnnn (P the prefix); gives back the folder name.
inline std::string AddNumberedArea(std::string& fboards, char prefix, int n) {
  char folder[8];
  std::snprintf(folder, sizeof folder, "%c%03d", prefix, n);
  fboards += AreaBytes(std::string("Area ") + folder, folder);
  return folder;
}

inline std::string Header(int count) {
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = static_cast<uint16_t>(count);
  return Bytes(bbs::EncodeFileEntry(header));
}

// Wall time of one run of a program (its output thrown away), in milliseconds.
inline double TimeProcess(const std::vector<std::string>& argv, int* status = nullptr,
                          const std::vector<std::string>& environment = {}) {
  testing_support::Process p;
  p.argv = argv;
  p.stdout_path = "/dev/null";
  p.environment = environment;
  const auto start = std::chrono::steady_clock::now();
  const auto result = testing_support::RunProcess(p);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (status) *status = result.status;
  return ms;
}

// The medians of ours and the anchor's runs, and their ratio against its goal.
inline void ReportRatio(const char* ours_name, const std::vector<double>& ours,
                        const char* theirs_name, const std::vector<double>& theirs,
                        double goal = 0) {
  const double a = Median(ours), b = Median(theirs);
  std::printf("%s: %.1f ms (median of %zu)\n", ours_name, a, ours.size());
  std::printf("%s: %.1f ms (median of %zu)\n", theirs_name, b, theirs.size());
  std::printf("ratio (ours / %s): %.2f", theirs_name, a / b);
  if (goal > 0) std::printf("  goal %.1fx %s", goal, a / b <= goal ? "met" : "MISSED");
  std::printf("\n\n");
}

}  // namespace bench
