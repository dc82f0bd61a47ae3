// The demo game's pictures: backgrounds, characters, the event picture and the system pictures.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

struct Artwork {
  std::string path;     // relative to the game folder, '/' separated
  int bitsPerPixel;     // 24, or 32 with alpha
  bool ogf;             // OGF (with a POSn offset of 0, 0) or PNG
  Canvas canvas;
};

// Every picture of the demo game, in a fixed order; the same bytes on every run.
std::vector<Artwork> DemoArtwork();
