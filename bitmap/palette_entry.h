#pragma once

#include <cstdint>

// One colour of a palette, laid out as in a BMP file (blue, green, red, reserved), so that
// palettes travel between files and memory byte for byte.
struct PaletteEntry {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;  // carried unchanged; not forced to 0

  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
