// Contents of the demo's files: a picture, ANSI screens, texts and program-like bytes.
// Nothing here depends on the date or the machine, so the same call gives the same bytes.
#include <algorithm>
#include <array>
#include <vector>

#include "tools/demo.h"

namespace tools {
namespace {

// A tiny deterministic generator (xorshift) seeded from a name.
struct Noise {
  uint32_t state;
  explicit Noise(const std::string& seed) : state(2166136261u) {
    for (unsigned char c : seed) state = (state ^ c) * 16777619u;
    if (state == 0) state = 1;
  }
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// GIF image data through LZW with a clear code before every short run of pixels, so the
// code width never grows past the first one; simple and valid for every decoder.
//
//   "GIF89a" | width | height | flags F3h (global table, 16 colours) | background | aspect
//   palette 16 x RGB | image descriptor 2Ch: left top width height flags
//   LZW minimum code size 4 | data sub-blocks (length byte, up to 255 bytes) | 00 | 3Bh
std::string EncodeGif(int width, int height, const std::array<uint8_t, 48>& palette,
                      const std::vector<uint8_t>& pixels) {
  std::string out = "GIF89a";
  auto put16 = [&](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  put16(width);
  put16(height);
  out += '\xF3';
  out += '\0';
  out += '\0';
  for (uint8_t c : palette) out += static_cast<char>(c);
  out += ',';
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  out += '\0';
  out += '\x04';

  constexpr int kClear = 16, kEnd = 17, kWidth = 5, kRun = 12;
  std::string data;
  uint32_t bits = 0;
  int count = 0;
  auto emit = [&](int code) {
    bits |= static_cast<uint32_t>(code) << count;
    count += kWidth;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % kRun == 0) emit(kClear);
    emit(pixels[i]);
  }
  emit(kEnd);
  if (count > 0) data += static_cast<char>(bits & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out += static_cast<char>(n);
    out += data.substr(at, n);
  }
  out += '\0';
  out += ';';
  return out;
}

std::string Csi(const std::string& body) {
  return "\x1B[" + body;
}

}  // namespace

std::string DemoPicture() {
  // Sky from deep blue to orange, a yellow sun, the sea below.
  const std::array<uint8_t, 48> palette = {
      0x10, 0x10, 0x40, 0x20, 0x18, 0x60, 0x40, 0x20, 0x70, 0x70, 0x28, 0x70,
      0xA0, 0x30, 0x60, 0xD0, 0x50, 0x40, 0xF0, 0x80, 0x30, 0xFF, 0xB0, 0x30,
      0xFF, 0xE0, 0x60, 0xFF, 0xFF, 0xA0, 0x10, 0x30, 0x60, 0x18, 0x40, 0x80,
      0x20, 0x58, 0x98, 0x30, 0x70, 0xB0, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
  constexpr int kWidth = 64, kHeight = 40, kHorizon = 26;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int dx = x - 32, dy = y - kHorizon;
      uint8_t c;
      if (y < kHorizon) {
        c = static_cast<uint8_t>(y * 8 / kHorizon);
        if (dx * dx + dy * dy * 2 < 90) c = dx * dx + dy * dy * 2 < 40 ? 9 : 8;
      } else {
        c = static_cast<uint8_t>(10 + (y - kHorizon) * 4 / (kHeight - kHorizon));
        if (std::abs(dx) < 10 - (y - kHorizon) / 2 && (x + y) % 3 == 0) c = 7;
      }
      pixels.push_back(c);
    }
  }
  return EncodeGif(kWidth, kHeight, palette, pixels);
}

std::string DemoAnsiScreen(const std::string& title, const std::string& bbs_name, int variant) {
  const std::string colours[] = {"1;34", "1;35", "1;32", "1;36"};
  const std::string frame = colours[variant % 4];
  std::string out = Csi("0m") + Csi("2J") + Csi("1;1H");
  const int width = 60, left = 10;
  out += Csi(frame + ";40m");
  out += Csi("3;" + std::to_string(left) + "H") + "\xC9" + std::string(width - 2, '\xCD') + "\xBB";
  for (int row = 4; row < 14; ++row) {
    out += Csi(std::to_string(row) + ";" + std::to_string(left) + "H") + "\xBA";
    out += Csi(std::to_string(row) + ";" + std::to_string(left + width - 1) + "H") + "\xBA";
  }
  out += Csi("14;" + std::to_string(left) + "H") + "\xC8" + std::string(width - 2, '\xCD') + "\xBC";
  auto centred = [&](int row, const std::string& sgr, const std::string& text) {
    const int column = left + (width - static_cast<int>(text.size())) / 2;
    out += Csi(std::to_string(row) + ";" + std::to_string(column) + "H") + Csi(sgr) + text;
  };
  centred(5, "1;33m", title);
  centred(7, "0;37m", "Welcome to " + bbs_name);
  centred(8, "0;36m", "Serving the valley since 1989");
  centred(10, "1;37m", "\xFE Files \xFE Messages \xFE Doors \xFE Chat \xFE");
  for (int i = 0; i < 8; ++i) {
    out += Csi("12;" + std::to_string(left + 14 + i * 4) + "H");
    out += Csi("1;" + std::to_string(31 + i % 7) + "m") + "\xDB\xDB\xB2\xB1";
  }
  out += Csi("16;1H") + Csi("0;37m") + "Press any key to continue..." + Csi("0m") + "\r\n";
  return out;
}

std::string DemoText(const std::string& title, size_t size) {
  static const char* const kLines[] = {
      "This file is part of the demo installation of a P.L.X. BBS.",
      "Callers download it from the file areas; the sysop keeps the lists in order.",
      "Lines end with carriage return and line feed, as every DOS text does.",
      "Questions go to the sysop in the message area, or page him for a chat.",
      "Please upload something useful in return for what you take.",
      "No commercial software, no cracks; good shareware is always welcome.",
  };
  std::string out = title + "\r\n" + std::string(title.size(), '=') + "\r\n\r\n";
  for (size_t i = 0; out.size() < size; ++i) {
    out += kLines[i % (sizeof kLines / sizeof *kLines)];
    out += "\r\n";
  }
  return out;
}

std::string DemoBinary(const std::string& seed, size_t size) {
  std::string out = "MZ";
  Noise noise(seed);
  while (out.size() < size) out += static_cast<char>(noise.Next() >> 24);
  out.resize(std::max<size_t>(size, 2));
  return out;
}

}  // namespace tools
