// The LZH directory reader under libFuzzer.
#include "reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ListInput(view::ReadLzhDirectory, "X.LZH", data, size);
}
