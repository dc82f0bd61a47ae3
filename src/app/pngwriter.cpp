// PNG and OGF encoding through libpng's write interface.
#include "app/pngwriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/filesystem.h"

namespace {

// Encodes pictures in memory and stores finished bytes on disk. EncodePng checks the picture's
// shape, points libpng at its rows and lets WritePngStream send the output through AppendToString
// into one string. An OGF file is the same stream with its first eight bytes replaced at the end.
// PictureFromPixels prepares a window surface for that encoder, and WriteWholeFile takes the
// resulting bytes.
constexpr char kOgfSignature[8] = {'O', 'r', 'v', 'e', 'x', 'G', 'F', 0x01};

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but with a null pointer libpng could fall back to its own flush,
// which expects a FILE.
void NoFlush(png_structp) {}

// PNG stores integers high byte first: 640 becomes 00 00 02 80.
void PutBigEndian(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

// The libpng calls, kept apart from objects with destructors because an error longjmps here.
bool WritePngStream(png_structp png, png_infop info, const PngPicture& picture, png_bytep* rows, std::string* out,
                    const std::pair<std::uint32_t, std::uint32_t>* position) {
  // Must precede the libpng calls below: an error in one of them comes back here with a nonzero
  // value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               picture.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (position != nullptr) {
    png_byte data[8];
    PutBigEndian(data, position->first);
    PutBigEndian(data + 4, position->second);
    // Placed after the header chunks and before the image data; the payload is two 4-byte numbers.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("POSn"), data, sizeof data);
  }
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string EncodePng(const PngPicture& picture, bool ogf,
                      std::optional<std::pair<std::uint32_t, std::uint32_t>> position) {
  // The exact size keeps the row pointers below inside the buffer: a 2x2 RGB picture must hold 12
  // bytes.
  const bool shapeOk = picture.width > 0 && picture.height > 0 && (picture.channels == 3 || picture.channels == 4) &&
                       picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height * picture.channels;
  if (!shapeOk) return {};
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * picture.channels;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(picture.pixels.data() + y * rowBytes);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  std::string out;
  const bool ok = info != nullptr && WritePngStream(png, info, picture, rows.data(), &out, position ? &*position : nullptr);
  // Runs after success and failure alike, so neither libpng structure leaks.
  png_destroy_write_struct(&png, &info);
  if (!ok) return {};
  // Both signatures are 8 bytes long and chunk checksums do not cover them, so the rest of the
  // stream stays valid.
  if (ogf) std::memcpy(out.data(), kOgfSignature, sizeof kOgfSignature);
  return out;
}

PngPicture PictureFromPixels(const platform::PixelView& view) {
  PngPicture picture{view.width, view.height, 3, {}};
  picture.pixels.resize(static_cast<std::size_t>(view.width) * view.height * 3);
  std::uint8_t* to = picture.pixels.data();
  for (int y = 0; y < view.height; ++y) {
    // Flips the rows: with a height of 480, output row 0 reads stored row 479. Stepping by stride
    // skips the padding.
    const std::uint8_t* from = view.bits + static_cast<std::size_t>(view.height - 1 - y) * view.stride;
    for (int x = 0; x < view.width; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return picture;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  platform::FilePtr file(std::fopen(path.c_str(), "wb"));
  // Closing counts as part of the write, since buffered bytes may fail only then; release() keeps
  // FilePtr from closing the file a second time.
  const bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                  std::fclose(file.release()) == 0;
  if (!ok && error) *error = path + ": " + std::strerror(errno);
  return ok;
}
