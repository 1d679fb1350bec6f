// The demo-installation generator (see app/demo.h for what it builds) and the pieces of
// content it is made of.
#pragma once

#include <cstdint>
#include <string>

#include "app/demo.h"

namespace tools {

// A small GIF picture (a sunset in 16 colours) written by the program itself.
std::string DemoPicture();
// ANSI screens as a BBS shows them: code page 437 boxes and ANSI.SYS colour sequences.
std::string DemoAnsiScreen(const std::string& title, const std::string& bbs_name, int variant);
// Text of roughly `size` bytes in DOS form (CR LF lines, no Ctrl-Z), built from a title.
std::string DemoText(const std::string& title, size_t size);
// Bytes that look like a program: a DOS "MZ" header and then deterministic noise.
std::string DemoBinary(const std::string& seed, size_t size);

}  // namespace tools
