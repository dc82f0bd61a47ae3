// Fuzzes the picture readers: the first byte picks .BMP, .PNG or .OGF, the rest is the file. Any
// bytes are refused or read into a picture whose pixel array holds every row its header names,
// and the display's conversions and copies of it stay inside it.
#include <cstdint>
#include <string>

#include "display/dib.h"
#include "fuzzgame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game;
  if (size == 0) return 0;
  static const char* const kNames[] = {"pic.bmp", "pic.png", "pic.ogf"};
  const std::string path = game.Write(kNames[data[0] % 3], fuzzing::Bytes(data + 1, size - 1));
  CDib picture;
  if (picture.Load(path) != 0) return 0;
  if (picture.IsEmpty() || !picture.HasWholeRows()) __builtin_trap();
  // Small targets keep each input fast; they still read every row and the colour table.
  CDib converted, scaled, canvas;
  converted.CreateConverted(picture, 32, 32, 24);
  scaled.CreateScaled(picture, 17, 13);
  if (canvas.Create(24, 24, 24) != 0) __builtin_trap();
  canvas.DrawDib(converted, -5, 3);
  CDib copy(picture);
  if (copy.pixelSize() != picture.pixelSize()) __builtin_trap();
  return 0;
}
