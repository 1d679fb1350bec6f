// One libFuzzer target per archive reader: the input is taken as a whole archive file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
  return 0;
}

}  // namespace fuzz
