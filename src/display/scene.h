// The scene's records: characters on screen, the costume memory, and the sprite drawing rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/dib.h"

struct BlendKernels;

// A character picture as it is drawn: each row as runs of the pixels that are drawn, the key
// pixels between them left out. Opaque runs hold the bytes they leave on the destination, ready
// to copy; blended runs hold, for each colour byte, the picture's share (picture byte * a) and the
// destination's weight (255 - a). Made once when the picture is loaded, so that drawing is copying
// and one multiply-add per blended byte.
class CSprite {
 public:
  CSprite() = default;
  // Pixels equal to the picture's top-left pixel are transparent; a 32-bit picture blends by its
  // alpha byte, (picture * a + destination * (255 - a)) >> 8; other depths are opaque. Pictures
  // below 24 bits are made through a 24-bit copy of their colours (grey with alpha through a
  // 32-bit one). A picture without all its rows draws nothing.
  explicit CSprite(const CDib& picture);

  // Draws onto a 24-bit destination, centred on centreX and standing on the bottom edge; with the
  // kernels given, or the widest this processor runs.
  void Draw(CDib& destination, int centreX) const;
  void Draw(CDib& destination, int centreX, const BlendKernels& kernels) const;

  int width() const { return width_; }
  int height() const { return height_; }
  // Made from no picture (or one without all its rows).
  bool IsEmpty() const { return width_ == 0; }

 private:
  struct Run {
    std::int32_t start;   // first column
    std::int32_t length;  // pixels
    std::uint32_t data;   // where its bytes (opaque) or shares and weights (blended) begin
    bool blended;
  };
  template <int kBytes>
  void AddRow(const std::uint8_t* row, const std::uint8_t* key);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> rows_;  // each row's first run, top-down, and the end of the last
  std::vector<Run> runs_;
  std::vector<std::uint8_t> opaque_;  // the bytes of the opaque runs
  // Per blended run: its 3 x length shares, then its 3 x length weights.
  std::vector<std::uint16_t> blended_;
};

// One character standing on the scene.
struct CSceneCharacter {
  std::string name;     // trimmed, upper case
  std::string pose;
  std::string costume;
  CSprite picture;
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
