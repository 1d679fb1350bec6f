#include "fileops/same_bytes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

// The hash state on the stack (its layout is part of this version of the library).
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
// The library's forms that use the widest vector unit of the processor.
#include <xxh_x86dispatch.h>

#include "bbs/files.h"
#include "dos/dos.h"

namespace fileops {

namespace {

// What is read first of every file: files that differ at all mostly differ here.
constexpr size_t kHead = 4 << 10;
// Files are read 64 KB at a time: each piece is still in the processor's cache when it is
// hashed or compared (a megabyte at a time made the whole comparison a third slower).
constexpr size_t kPiece = 64 << 10;
// Files up to this size are read whole, once: the bytes that were hashed are the bytes
// compared. Of one size, the first file of each kind is kept for the comparisons, up to
// kKeptBytes in all; larger files, and the rest, are read again to be compared.
constexpr int64_t kWholeFile = 8 << 20;
constexpr int64_t kKeptBytes = 256 << 20;

// XXH3's 128-bit hash: as fast as the disk gives the bytes. It only proposes which files
// may be the same; their bytes decide, since a hash can be made to collide on purpose and a
// sysop who deletes one of two "equal" uploads must never lose a file that was different.
using ContentHash = std::pair<uint64_t, uint64_t>;

// The hash of the first kHead bytes; nullopt when the file cannot be read.
std::optional<uint64_t> HeadHash(const std::string& dos_path) {
  dos::File file;
  if (bbs::OpenForReading(dos_path, file) != dos::kOk) return std::nullopt;
  uint8_t head[kHead];
  size_t got = 0;
  const int error = dos::TryRead(file, head, sizeof head, &got);
  dos::Close(file);
  if (error != dos::kOk) return std::nullopt;
  return XXH3_64bits(head, got);
}

// Reads a file of `size` bytes and hashes it, into `whole` (room for `size` bytes) when
// given; nullopt when it cannot be read or is no longer that size.
std::optional<ContentHash> ReadAndHash(const std::string& dos_path, int64_t size, uint8_t* whole) {
  dos::File file;
  if (bbs::OpenForReading(dos_path, file) != dos::kOk) return std::nullopt;
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  static std::vector<uint8_t> piece(kPiece);
  int64_t total = 0;
  bool ok = true;
  for (;;) {
    const bool into_whole = whole && total < size;
    uint8_t* into = into_whole ? whole + total : piece.data();
    const size_t want = into_whole ? std::min<size_t>(kPiece, size - total) : kPiece;
    size_t got = 0;
    if (dos::TryRead(file, into, want, &got) != dos::kOk) {
      ok = false;
      break;
    }
    if (got == 0) break;
    XXH3_128bits_update(&state, into, got);
    total += static_cast<int64_t>(got);
  }
  dos::Close(file);
  if (!ok || total != size) return std::nullopt;
  const XXH128_hash_t hash = XXH3_128bits_digest(&state);
  return ContentHash{hash.high64, hash.low64};
}

// A file's bytes for a comparison: from memory when they are there, else read from the file.
class Bytes {
 public:
  Bytes(const std::string& dos_path, std::string_view kept) : kept_(kept) {
    if (kept_.empty()) ok_ = bbs::OpenForReading(dos_path, file_) == dos::kOk;
  }
  ~Bytes() {
    if (file_.is_open()) dos::Close(file_);
  }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  // The next piece (empty at the end); false when the file cannot be read.
  bool Next(std::string_view& next) {
    if (!ok_) return false;
    if (!kept_.empty()) {
      next = kept_.substr(at_, kPiece);
      at_ += next.size();
      return true;
    }
    buffer_.resize(kPiece);
    size_t got = 0;
    if (dos::TryRead(file_, buffer_.data(), kPiece, &got) != dos::kOk) return false;
    next = {buffer_.data(), got};
    return true;
  }

 private:
  std::string_view kept_;
  dos::File file_;
  bool ok_ = true;
  size_t at_ = 0;
  std::string buffer_;
};

bool SameBytes(const std::string& a_path, std::string_view a_kept, const std::string& b_path,
               std::string_view b_kept) {
  Bytes a(a_path, a_kept), b(b_path, b_kept);
  for (;;) {
    std::string_view x, y;
    if (!a.Next(x) || !b.Next(y) || x != y) return false;
    if (x.empty()) return true;
  }
}

// Files of one size, read in full: each joins the first kind whose hash and bytes it has.
// The first file of each kind keeps its bytes in `arena_`, which serves one set after
// another (and so is written to, not made anew, for each file).
class Comparison {
 public:
  Comparison(const std::vector<SizedFile>& files, SameBytesResult& result)
      : files_(files), result_(result) {}

  void Compare(const std::vector<size_t>& same_size) {
    kinds_.clear();
    used_ = 0;
    for (size_t f : same_size) Add(f);
    for (Kind& kind : kinds_) {
      if (kind.files.size() > 1) result_.groups.push_back(std::move(kind.files));
    }
  }

 private:
  struct Kind {
    ContentHash hash;
    std::vector<size_t> files;
    size_t kept_at = 0, kept_size = 0;
  };

  void Add(size_t f) {
    const SizedFile& file = files_[f];
    const auto size = static_cast<size_t>(file.size);
    const bool whole = file.size <= kWholeFile;
    const bool keep = whole && used_ + size <= static_cast<size_t>(kKeptBytes);
    uint8_t* into = nullptr;
    if (keep) {
      if (arena_.size() < used_ + size) arena_.resize(std::max(used_ + size, arena_.size() * 2));
      into = arena_.data() + used_;
    } else if (whole) {
      if (scratch_.size() < size) scratch_.resize(size);
      into = scratch_.data();
    }
    const std::optional<ContentHash> hash = ReadAndHash(file.path, file.size, into);
    if (!hash) {
      ++result_.unreadable;
      return;
    }
    const std::string_view bytes = whole ? View(into, size) : std::string_view();
    const auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) {
      return k.hash == *hash &&
             SameBytes(files_[k.files.front()].path, View(arena_.data() + k.kept_at, k.kept_size),
                       file.path, bytes);
    });
    if (kind != kinds_.end()) {
      kind->files.push_back(f);
    } else if (keep) {
      kinds_.push_back({*hash, {f}, used_, size});
      used_ += size;
    } else {
      kinds_.push_back({*hash, {f}, 0, 0});
    }
  }

  static std::string_view View(const uint8_t* bytes, size_t size) {
    return {reinterpret_cast<const char*>(bytes), size};
  }

  const std::vector<SizedFile>& files_;
  SameBytesResult& result_;
  std::vector<Kind> kinds_;
  std::vector<uint8_t> arena_, scratch_;
  size_t used_ = 0;
};

// Runs of equal keys in a list sorted by them, two or more long.
template <typename Key>
void ForEachRun(const std::vector<std::pair<Key, size_t>>& sorted,
                const std::function<void(const std::vector<size_t>&)>& each) {
  std::vector<size_t> run;
  for (size_t i = 0; i < sorted.size(); ++i) {
    run.push_back(sorted[i].second);
    if (i + 1 == sorted.size() || sorted[i + 1].first != sorted[i].first) {
      if (run.size() > 1) each(run);
      run.clear();
    }
  }
}

}  // namespace

SameBytesResult GroupSameBytes(const std::vector<SizedFile>& files,
                               const std::function<void(int64_t, int64_t)>& progress) {
  SameBytesResult result;
  // Files by size; of each size, by the hash of their head (files no larger than the head
  // are read whole at once instead).
  std::vector<std::pair<int64_t, size_t>> by_size;
  for (size_t f = 0; f < files.size(); ++f) {
    if (files[f].size > 0) by_size.emplace_back(files[f].size, f);
  }
  std::sort(by_size.begin(), by_size.end());
  std::vector<std::pair<std::pair<int64_t, uint64_t>, size_t>> by_head;
  int64_t total = 0, done = 0;
  ForEachRun<int64_t>(by_size, [&](const std::vector<size_t>& run) { total += run.size(); });
  ForEachRun<int64_t>(by_size, [&](const std::vector<size_t>& same_size) {
    for (size_t f : same_size) {
      if (progress) progress(done++, total);
      if (files[f].size <= static_cast<int64_t>(kHead)) {
        by_head.push_back({{files[f].size, 0}, f});
      } else if (const std::optional<uint64_t> head = HeadHash(files[f].path)) {
        by_head.push_back({{files[f].size, *head}, f});
      } else {
        ++result.unreadable;
      }
    }
  });
  std::sort(by_head.begin(), by_head.end());
  Comparison comparison(files, result);
  ForEachRun<std::pair<int64_t, uint64_t>>(
      by_head, [&](const std::vector<size_t>& same_head) { comparison.Compare(same_head); });
  std::sort(result.groups.begin(), result.groups.end());
  result.compared = total - result.unreadable;
  return result;
}

}  // namespace fileops
