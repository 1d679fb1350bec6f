// One libFuzzer target per archive reader: the input is taken as a whole archive file, and
// every member it lists is read as the description reader would read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "view/member_bytes.h"
#include "view/readers.h"

namespace fuzz {

inline int ListInput(view::DirectoryReader reader, const char* path, const uint8_t* data,
                     size_t size) {
  view::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  view::MemberTable table;
  reader({&source, path}, table);
  // Every row carries at least the name, three numbers, a method, a date and a time.
  for (const auto& row : table.Rows) {
    if (row.size() < 12 + 1 + 8 + 1 + 8 + 1 + 3 + 2) __builtin_trap();
  }
  if (table.MemberCount != static_cast<int64_t>(table.Rows.size())) __builtin_trap();
  if (table.Places.size() != table.Rows.size()) __builtin_trap();
  // The members' bytes as the description reader takes them (ZIP and LZH, in the process).
  for (const view::MemberPlace& place : table.Places) {
    const view::MemberBytes member = view::ReadPlacedMember(reader, source, place);
    if (member.bytes.size() > static_cast<size_t>(view::kMemberBytesLimit)) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz
