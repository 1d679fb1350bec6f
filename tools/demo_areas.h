// What the demo installation holds: its areas and, per area, its files and their entries.
#pragma once

#include <cstdint>

namespace tools {

struct DemoFile {
  const char* name = nullptr;  // DOS name; nullptr ends a list
  const char* description = ".";
  int size = 0;      // target size of generated text or program bytes (ANSI: the variant)
  int days_ago = 0;  // upload date counted back from today...
  const char* fixed_date = nullptr;  // ...unless given as MM/DD/YY
  uint16_t downloads = 0;
  uint8_t status_flags = 0;  // bit 0 not validated, bit 1 owner restricted
  uint8_t points = 0;
  bool listed = true;   // has an entry in the area's .DIR
  bool on_disk = true;  // false: an offline entry
  bool in_files_bbs = false;
  const char* files_bbs_text = nullptr;  // FILES.BBS's description when it differs
  const char* uploader = nullptr;        // nullptr: the sysop
};

enum class DirKind { kNormal, kMissing, kHeaderOnly };

struct DemoArea {
  const char* name = nullptr;  // nullptr ends the table
  const char* dir_file_name = "";
  const char* download_path = "";
  const DemoFile* files = nullptr;
  bool cd_rom = false;
  DirKind dir_kind = DirKind::kNormal;
  bool free_slot = false;  // an empty FBOARDS.DAT record between used ones
};

// The areas in FBOARDS.DAT order.
const DemoArea* DemoAreas();

}  // namespace tools
