// Writing pictures as PNG or OGF files (screenshots, the demo game's generator).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windowsurface.h"

// A picture in the usual file order: rows top-down, pixels RGB or RGBA, no padding.
struct PngPicture {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3: RGB, 4: RGBA
  std::vector<std::uint8_t> pixels;
};

// The file's bytes; empty when libpng refused the picture. With `ogf` the OGF signature stands
// in place of PNG's; `position` adds a POSn chunk (placement offset) before the pixels.
std::string EncodePng(const PngPicture& picture, bool ogf = false,
                      std::optional<std::pair<std::uint32_t, std::uint32_t>> position = std::nullopt);

// The window's picture (BGR, bottom-up, padded rows) as a PngPicture.
PngPicture PictureFromPixels(const platform::PixelView& view);

// Writes `bytes` to the native path; false (with `error` set) when that fails.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);
