// A mapped drive C: with the run's globals cleared, and program ends turned into an
// exception the test can catch and read the exit code from.
#pragma once

#include <string>
#include <vector>

#include "bbs/records.h"
#include "bbs/state.h"
#include "fileops/screen_state.h"
#include "support/testing.h"
#include "tui/endprogram.h"

namespace bbs {

// Where WriteCentred puts a text (0-based index into a row).
inline size_t Centred(std::string_view text) {
  return 39 - text.size() / 2;
}

struct ProgramEnded {
  int code;
};

class BbsTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ResetRunState();
    fileops::ResetScreenState();
    tui::SetEndProgramHandler([](int code) { throw ProgramEnded{code}; });
  }
  void TearDown() override {
    tui::SetEndProgramHandler(nullptr);
    DosTest::TearDown();
  }

  static std::string Area(const std::string& name, const std::string& dir_file,
                          const std::string& download, uint8_t flags = 0) {
    AreaRecord r = BlankArea();
    r.AreaName = name;
    r.DirFileName = dir_file;
    r.DownloadPath = download;
    r.UploadPath = "C:\\UP\\";
    r.AreaFlags = flags;
    const auto bytes = EncodeAreaRecord(r);
    return std::string(bytes.begin(), bytes.end());
  }
  static AreaRecord BlankArea() {
    const std::vector<uint8_t> zero(kAreaRecordSize, 0);
    return DecodeAreaRecord(zero.data());
  }
  static std::string Status(const StatusRecord& record) {
    std::vector<uint8_t> bytes(kStatusRecordSize, 0);
    EncodeStatusRecord(record, bytes.data());
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace bbs
