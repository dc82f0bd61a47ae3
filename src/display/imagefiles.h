// Picture files: the OGF signature and private chunks, and the PNG/OGF writer.
//
// CDib::Load and its three readers (declared in dib.h) live in imagefiles.cpp (dispatch and
// BMP) and imagefiles_png.cpp (PNG and OGF through libpng).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class CDib;
namespace platform {
struct PixelView;
}

// "OrvexGF" and 0x01: an OGF file is a PNG chunk stream behind these 8 bytes.
inline constexpr std::array<std::uint8_t, 8> kOgfSignature = {'O', 'r', 'v', 'e', 'x', 'G', 'F', 0x01};

enum class PictureFileFormat { Png, Ogf };

// Writes a picture as PNG or OGF: 24 bits as RGB, 32 as RGBA, 16 as grey and alpha, 8 bits and
// fewer as a palette picture when the header counts colours used, else as grey at that depth. An
// OGF file carries the placement offset (the resolution fields) in POSn; a PNG file carries the
// resolution fields in pHYs, so the engine reads the same offset back from either. The file
// appears whole or not at all. 0; -1 when the file cannot be written; -2 when the picture cannot
// be encoded.
int WritePictureFile(const CDib& picture, std::string_view path, PictureFileFormat format);
// Writes a window picture (24-bit, the engine's layout) as a PNG: 0; -1 when the file cannot be
// written; -2 when there is no memory for the picture or it cannot be encoded.
int WriteWindowPicture(const platform::PixelView& pixels, std::string_view path);
