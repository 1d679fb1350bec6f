// Test entry: fatal disk errors throw instead of ending the test binary, and the screen
// is headless from the start.
#include <gtest/gtest.h>

#include "dos/dos.h"
#include "testing.h"
#include "tui/headless.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  dos::SetFatalHandler([](int error, const std::string& file) {
    throw testing_support::FatalDiskStop(error, file);
  });
  tui::UseHeadless();
  return RUN_ALL_TESTS();
}
