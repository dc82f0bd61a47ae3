// orvex-ogf: converts PNG pictures to OGF (with a placement offset) and back, and describes pictures.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "display/dib.h"
#include "display/imagefiles.h"
#include "platform/filesystem.h"
#include "tooloptions.h"

namespace {

// Picks one of three jobs from the argument count and first option: describe a picture, turn an
// OGF into a PNG, or turn a PNG into an OGF. Each job loads into a CDib through Load, and the two
// conversions finish in Write, whose result becomes the exit status. Only the PNG to OGF path
// changes the header between loading and writing, to set the placement offset.
constexpr const char* kUsage =
    "usage: orvex-ogf [--pos X,Y] IN.png OUT.OGF   PNG to OGF, the placement offset in POSn (default 0,0)\n"
    "       orvex-ogf --to-png IN.OGF OUT.png      OGF to PNG, the offset kept in pHYs\n"
    "       orvex-ogf --info FILE                  width, height, bits per pixel and offset\n"
    "       orvex-ogf --help | --version\n";

// Accepts "12,34" but refuses "12", "12,", "12,34px" and negative numbers. x and y are assigned
// only after both parts pass, so a refusal leaves the caller's values alone.
bool ParsePos(const char* text, int& x, int& y) {
  char* end = nullptr;
  const long px = std::strtol(text, &end, 10);
  // strtol leaves end at text when it found no digits, which catches input such as ",5".
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  const long py = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || px < 0 || py < 0 || px > 0x7FFFFFFF || py > 0x7FFFFFFF) return false;
  x = static_cast<int>(px);
  y = static_cast<int>(py);
  return true;
}

const char* LoadFailure(int result) {
  switch (result) {
    case -1: return "cannot be opened, or is not a .bmp, .png or .OGF file";
    case -2: return "is damaged or not a picture of its kind";
    default: return "is cut short or damaged";
  }
}

// The member pointer lets the caller choose the loader, so a conversion accepts only its own input
// format while --info uses the general one.
bool Load(CDib& picture, const char* path, int (CDib::*load)(std::string_view)) {
  const int result = (picture.*load)(platform::EnginePath(path));
  if (result == 0) return true;
  std::fprintf(stderr, "orvex-ogf: %s %s (result %d)\n", path, LoadFailure(result), result);
  return false;
}

// Returns an exit status, 0 for success, unlike Load, which returns true. errno is consulted only
// for -1.
int Write(const CDib& picture, const char* path, PictureFileFormat format) {
  const int result = WritePictureFile(picture, platform::EnginePath(path), format);
  if (result == 0) return 0;
  std::fprintf(stderr, "orvex-ogf: cannot write %s: %s\n", path,
               result == -1 ? std::strerror(errno) : "this picture's depth has no PNG form");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, "orvex-ogf", kUsage)) return *answered;
  if (argc == 3 && std::strcmp(argv[1], "--info") == 0) {
    CDib picture;
    if (!Load(picture, argv[2], &CDib::Load)) return 1;
    std::printf("width=%d height=%d bpp=%d offset=%d,%d\n", picture.width(), picture.height(), picture.bitsPerPixel(),
                picture.offsetX(), picture.offsetY());
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--to-png") == 0) {
    CDib picture;
    if (!Load(picture, argv[2], &CDib::LoadOgf)) return 1;
    return Write(picture, argv[3], PictureFileFormat::Png);
  }
  int x = 0, y = 0;
  // Index of the input path, with the output right after it: 1 and 2 normally, 3 and 4 behind
  // "--pos X,Y".
  int first = 1;
  if (argc == 5 && std::strcmp(argv[1], "--pos") == 0) {
    if (!ParsePos(argv[2], x, y)) {
      std::fprintf(stderr, "orvex-ogf: --pos wants X,Y in pixels, not '%s'\n", argv[2]);
      return 2;
    }
    first = 3;
  } else if (argc != 3 || argv[1][0] == '-') {
    return UsageError(kUsage);
  }
  CDib picture;
  if (!Load(picture, argv[first], &CDib::LoadPng)) return 1;
  // The PNG's own resolution is no placement: only --pos gives one.
  picture.header()->biXPelsPerMeter = x;
  // Both fields are overwritten even without --pos: "--pos 40,25" stores 40 and 25, no option
  // stores 0 and 0. This has to happen before Write.
  picture.header()->biYPelsPerMeter = y;
  return Write(picture, argv[first + 1], PictureFileFormat::Ogf);
}
