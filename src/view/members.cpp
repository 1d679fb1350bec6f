/*
 * Implements the byte access and the listing rules the archive readers share: two ArchiveSource
 * kinds (a view over memory, and a host file read through one 64 KiB window), exact reads built on
 * them, DOS and local time unpacking, the 8.3 name split, both percent values and the fixed-width
 * member row. A reader builds each row with MemberRow and hands it to AddMember, which keeps Rows
 * and Places in step and adds the sizes to totals that stop at the int64 limits instead of
 * wrapping.
 */
#include "view/members.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "tui/text.h"

namespace view {

namespace {

// Size of HostFileSource's single cached window; a read with at least this many bytes still to go
// skips the window.
constexpr size_t kWindowSize = 64 * 1024;

// Sizes come from untrusted headers; totals stop at the largest value instead of wrapping.
int64_t AddSaturating(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    // Overflow needs a and b of the same sign, so b's sign picks the end to stop at: INT64_MAX + 1
    // gives INT64_MAX.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

}  // namespace

size_t MemorySource::ReadAt(int64_t offset, void* buffer, size_t n) {
  // offset >= Size() also turns away every offset into an empty view, and once it passes, the
  // subtraction below cannot underflow.
  if (n == 0 || offset < 0 || offset >= Size()) return 0;
  size_t count = std::min(n, bytes_.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

HostFileSource::~HostFileSource() {
  dos::Close(file_);
}

bool HostFileSource::Open(const std::string& host_path) {
  return dos::OpenHostFile(host_path, file_, &size_) == dos::kOk;
}

bool HostFileSource::Open(const dos::FolderHandle& folder, std::string_view name) {
  return dos::OpenInFolder(folder, name, file_, &size_) == dos::kOk;
}

size_t HostFileSource::ReadAt(int64_t offset, void* buffer, size_t n) {
  if (n == 0 || !file_.is_open() || offset < 0 || offset >= size_) return 0;
  // Clamps n to what remains of the size recorded at open, so the loop never asks past it.
  n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - offset));
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    int64_t at = offset + static_cast<int64_t>(done);
    int64_t window_end = window_start_ + static_cast<int64_t>(window_.size());
    // An empty window has window_end equal to window_start_ and never matches here.
    if (at >= window_start_ && at < window_end) {
      size_t take = std::min(n - done, static_cast<size_t>(window_end - at));
      std::memcpy(out + done, window_.data() + (at - window_start_), take);
      done += take;
      continue;
    }
    if (n - done >= kWindowSize) {  // a big read goes straight to the caller
      size_t got = 0;
      // A short read is resumed from the new position on the next pass; a read of nothing ends the
      // loop with the bytes gathered so far.
      dos::TryReadAt(file_, at, out + done, n - done, &got);
      if (got == 0) break;
      done += got;
      continue;
    }
    // Never past the size the file had when opened: a small archive is one read, with no
    // second one to find its end.
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(kWindowSize, size_ - at));
    window_.resize(wanted);
    size_t got = 0;
    dos::TryReadAt(file_, at, window_.data(), wanted, &got);
    // Shrinking to got makes window_end cover only bytes that were really read.
    window_.resize(got);
    window_start_ = at;
    // A read of nothing leaves the window empty and stops; otherwise the next pass copies from the
    // new window.
    if (got == 0) break;
  }
  return done;
}

bool ReadExact(ArchiveSource& source, int64_t offset, void* buffer, size_t n) {
  // A short read, including one at a negative or past-the-end offset, is a failure.
  return source.ReadAt(offset, buffer, n) == n;
}

DosDateTime UnpackDosDateTime(uint16_t date, uint16_t time) {
  DosDateTime t;
  t.day = date & 0x1F;
  t.month = (date >> 5) & 0x0F;
  t.year = 1980 + (date >> 9);
  // Seconds are stored halved, so fields 0-29 give 0-58 and the year field's 0-127 gives
  // 1980-2107.
  t.second = (time & 0x1F) * 2;
  t.minute = (time >> 5) & 0x3F;
  t.hour = time >> 11;
  return t;
}

DosDateTime LocalDateTime(int64_t unix_time) {
  time_t when = static_cast<time_t>(unix_time);
  struct tm parts {};
  DosDateTime t;
  // If the conversion fails, the defaults remain: year 1980 with every other field 0.
  if (localtime_r(&when, &parts) == nullptr) return t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  return t;
}

std::string SplitDosPath(std::string_view stored_name) {
  return tui::PathPart(2, stored_name) + tui::PathPart(3, stored_name);
}

int64_t SavingPercent(int64_t compressed, int64_t original) {
  if (original == 0) return 0;
  // Sizes are at most 48 bits by the time they get here, so the product cannot overflow.
  return 100 - compressed * 100 / original;
}

std::string SizeRatioPercent(int64_t total_compressed, int64_t total_original, int decimals) {
  double value = 100.0;
  // For example, 250 of 1000 gives 25.0 with one decimal.
  if (total_compressed > 0 && total_original > 0) {
    value = static_cast<double>(total_compressed) / static_cast<double>(total_original) * 100.0;
  }
  return tui::RealToText(value, decimals) + "%";
}

std::string TwoDigits(int n) {
  std::string text = std::to_string(n);
  // A negative number stays as to_string writes it: -5 gives "-5".
  if (n >= 0 && n < 10) text.insert(text.begin(), '0');
  return text;
}

std::string DateText(int month, int day, int year) {
  return TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year);
}

std::string DosDateText(const DosDateTime& when) {
  return DateText(when.month, when.day, when.year % 100);
}

std::string TimeText(int hour, int minute) {
  return TwoDigits(hour) + ":" + TwoDigits(minute);
}

std::string CannotReadText(std::string_view path) {
  return "Cannot read the contents of " + std::string(path) + ".";
}

ReaderOutcome ReadFailed(const ArchiveRequest& request) {
  return {ReadResult::kReadFailed, CannotReadText(request.path)};
}

ReaderOutcome Damaged(const ArchiveRequest& request, std::string_view what) {
  return {ReadResult::kDamage, request.path + " is damaged: " + std::string(what)};
}

std::string MemberRow(std::string_view name, int64_t original, int64_t compressed, int64_t percent,
                      std::string_view method, std::string_view date, std::string_view time) {
  std::string row(name);
  // A name of 12 or more characters stays whole, and every later column moves right by the excess.
  if (row.size() < 12) row.append(12 - row.size(), ' ');
  row += ' ' + tui::Int32ToTextWidth(original, 8);
  row += ' ' + tui::Int32ToTextWidth(compressed, 8);
  row += ' ' + tui::Int32ToTextWidth(percent, 3) + "% ";
  row += method;
  row += ' ';
  row += date;
  row += ' ';
  row += time;
  return row;
}

void AddMember(MemberTable& table, std::string row, int64_t original, int64_t compressed,
               MemberPlace place) {
  // Rows and Places grow together, so index i of each names the same member and MemberCount equals
  // their size.
  table.Rows.push_back(std::move(row));
  table.Places.push_back(std::move(place));
  table.MemberCount += 1;
  // Huge sizes from a damaged header pin the total at INT64_MAX instead of making it negative.
  table.TotalOriginal = AddSaturating(table.TotalOriginal, original);
  table.TotalCompressed = AddSaturating(table.TotalCompressed, compressed);
}

}  // namespace view
