// The ARC directory reader under libFuzzer.
#include "reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ListInput(view::ReadArcDirectory, "X.ARC", data, size);
}
