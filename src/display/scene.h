// The scene's records: characters on screen, the costume memory, and the sprite drawing rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/dib.h"

// One character standing on the scene.
struct CSceneCharacter {
  std::string name;     // trimmed, upper case
  std::string pose;
  std::string costume;
  CDib picture;
  std::string picturePath;  // the relative path the picture was loaded from
  std::int32_t reserved = 0;
  std::int32_t centreX = 0;
};

// The costume a character last wore, remembered after it leaves the screen.
struct CCostumeMemory {
  std::string name;  // trimmed, upper case
  std::string costume;
};

// Screen x of the centres: one character stands in the middle, two at the quarter lines.
inline constexpr int kSingleCentreX = 320;
inline constexpr int kLeftCentreX = 160;
inline constexpr int kRightCentreX = 480;

// Draws a character picture onto a 24-bit destination, centred on centreX and standing on the
// bottom edge. Pixels equal to the picture's top-left pixel are transparent; a 32-bit picture
// blends by its alpha byte, (picture * a + destination * (255 - a)) >> 8; other depths are
// opaque. Pictures below 24 bits are drawn through a 24-bit copy of their colours.
void DrawSprite(CDib& destination, const CDib& picture, int centreX);

// The instruction sets the sprite rows can be drawn with; every one gives the same pixels.
enum class SpritePath { Plain, Ssse3, Avx2, Avx512 };
// The paths this processor runs, best first, down to Plain.
std::vector<SpritePath> AvailableSpritePaths();
void DrawSprite(CDib& destination, const CDib& picture, int centreX, SpritePath path);
