// The demo game's pictures, painted from shapes and gradients.
#include "artwork.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kW = 640;
constexpr int kH = 480;

// The same "random" sky on every run.
class Lcg {
 public:
  // Equal seeds give equal sequences, so each picture with its own fixed seed can be changed
  // without disturbing the others.
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  float Next() {
    // The unsigned product wraps at 32 bits, which serves as the generator's modulus.
    state_ = state_ * 1664525u + 1013904223u;
    // The low eight bits are dropped, as they are the least random in a generator of this kind.
    // The remaining 24 fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }

 private:
  std::uint32_t state_;
};

// The four lobes overlap, and s scales their offsets and sizes alike, so a cloud at 0.6 keeps the
// shape of one at 1.1.
void Cloud(Canvas& c, float x, float y, float s) {
  const Rgb white = Hex(0xFFFFFF);
  c.FillEllipse(x, y, 46 * s, 20 * s, white, 0.85f);
  c.FillEllipse(x - 30 * s, y + 6 * s, 30 * s, 15 * s, white, 0.85f);
  c.FillEllipse(x + 32 * s, y + 5 * s, 34 * s, 16 * s, white, 0.85f);
  c.FillEllipse(x + 4 * s, y - 14 * s, 28 * s, 18 * s, white, 0.85f);
}

// ground is the y of the trunk's foot. Trunk and branches come first so that the blossoms cover
// their upper ends.
void CherryTree(Canvas& c, float x, float ground) {
  c.Line(x, ground, x + 6, ground - 150, 16, Hex(0x6B4A3A));
  c.Line(x + 4, ground - 100, x - 40, ground - 150, 8, Hex(0x6B4A3A));
  c.Line(x + 5, ground - 120, x + 50, ground - 165, 8, Hex(0x6B4A3A));
  // The seed comes from the position: x = 40 gives 283 and x = 600 gives 4203, so trees at
  // different places get different crowns. The value must not be negative, because converting a
  // negative float to an unsigned type is undefined.
  Lcg r(static_cast<std::uint32_t>(x * 7 + 3));
  for (int i = 0; i < 26; ++i) {
    // Blossom centres lie within 75 pixels either side of x and 45 above or below the trunk's top;
    // for ground = 420 that is y from 225 to 315.
    const float bx = x + (r.Next() - 0.5f) * 150, by = ground - 150 + (r.Next() - 0.5f) * 90;
    c.FillEllipse(bx, by, 22 + r.Next() * 14, 18 + r.Next() * 10, Mix(Hex(0xF7C6D9), Hex(0xF29BBE), r.Next()), 0.8f);
  }
}

Canvas School() {
  // The scenes are painted back to front, each shape covering what lies under it, so the order of
  // calls decides what is visible.
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0x6FB7E8), Hex(0xE4F4FF), 0, 330);
  Cloud(c, 110, 70, 1.1f);
  Cloud(c, 470, 50, 0.9f);
  Cloud(c, 590, 120, 0.6f);
  c.FillRect(0, 380, kW, kH, Hex(0x7DB85C));
  c.FillRect(0, 380, kW, 392, Hex(0x9ACF74));
  // The school: a long building with a clock tower.
  c.FillRect(262, 96, 378, 180, Hex(0xE9DEC6), 1, 4);
  c.FillRect(254, 88, 386, 100, Hex(0xA8967C), 1, 3);
  c.FillEllipse(320, 136, 24, 24, Hex(0xFFFFFF));
  // A faint brown over the white tones the clock face down; the hands follow so that they stay
  // dark.
  c.FillEllipse(320, 136, 24, 24, Hex(0x5D5040), 0.15f);
  c.Line(320, 136, 320, 120, 3, Hex(0x3C3228));
  c.Line(320, 136, 332, 140, 3, Hex(0x3C3228));
  // Painted after the tower, so the main block and its roof hide the tower's lower edge at 180.
  c.FillRect(70, 170, 570, 384, Hex(0xF1E7D2), 1, 3);
  c.FillRect(62, 162, 578, 176, Hex(0xA8967C), 1, 3);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 8; ++col) {
      const float x = 92 + col * 60, y = 192 + row * 62;
      // The two middle windows of the bottom row would stand at x = 272 and 332, where the door
      // goes (282 to 358).
      if (row == 2 && (col == 3 || col == 4)) continue;
      c.FillRect(x, y, x + 40, y + 38, Hex(0xFFFFFF), 1, 2);
      // The panes get paler towards the ground, with mixes of 0, 0.3 and 0.6 for the three rows.
      c.FillRect(x + 3, y + 3, x + 37, y + 35, Mix(Hex(0x8FC8EC), Hex(0xCFEAFA), row * 0.3f), 1, 1);
      c.Line(x + 20, y + 3, x + 20, y + 35, 2, Hex(0xFFFFFF));
    }
  }
  c.FillRect(282, 316, 358, 384, Hex(0x8A7660), 1, 3);
  c.Line(320, 318, 320, 384, 3, Hex(0x5F5040));
  CherryTree(c, 40, 420);
  CherryTree(c, 600, 430);
  for (int i = 0; i < 40; ++i) {
    Lcg r(static_cast<std::uint32_t>(i + 11));
    c.FillEllipse(r.Next() * kW, 200 + r.Next() * 270, 4, 3, Hex(0xF5B8CF), 0.9f);
  }
  return c;
}

Canvas Town() {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0x3D3275), Hex(0xFF9F63), 0, 340);
  Lcg r(5);
  // Two rows of houses: the far one paler, the near one with lit windows.
  for (float x = -10; x < kW; x += 70) {
    // Far houses are 120 to 210 high, measured from y = 340, but reach down to 380 so that no sky
    // shows between them and the near row.
    const float h = 120 + r.Next() * 90;
    c.FillRect(x, 340 - h, x + 64, 380, Hex(0x6B5072), 1, 2);
  }
  for (float x = -20; x < kW; x += 95) {
    // Near roofs lie between y = 180 and 290, as h runs from 90 to 200. A step of 95 with a width
    // of 88 leaves gaps where the far row shows through.
    const float h = 90 + r.Next() * 110;
    c.FillRect(x, 380 - h, x + 88, 400, Hex(0x2F2540), 1, 3);
    // Windows start 20 pixels under the roof and stop before y = 370. A house with h = 90 gets
    // rows at 310 and 340, each with three columns at x + 10, 34 and 58.
    for (float wy = 400 - h; wy < 370; wy += 30) {
      for (float wx = x + 10; wx < x + 80; wx += 24) {
        // A number is drawn for every window, lit or not, and roughly 55 in 100 are lit. The same
        // generator also sets the house heights, so changing the windows changes the houses after
        // them.
        if (r.Next() < 0.55f) c.FillRect(wx, wy, wx + 14, wy + 16, Hex(0xFFD77A), 1, 1);
      }
    }
  }
  // The street starts at 398, two pixels above the houses' lower edge, and so covers their feet.
  c.FillRect(0, 398, kW, kH, Hex(0x3B3346));
  c.FillRect(0, 398, kW, 404, Hex(0x594C63));
  for (int i = 0; i < 9; ++i) {
    // Lanterns hang 72 pixels apart, and the sine moves them up or down by at most 6.
    const float x = 30 + i * 72, y = 300 + std::sin(i * 0.9f) * 6;
    // Each piece of string reaches 36 pixels to either side, half the spacing, so it ends at the x
    // where the next one begins.
    c.Line(x - 36, y - 10, x + 36, y - 10, 1.5f, Hex(0x1E1826));
    c.Glow(x, y + 12, 34, Hex(0xFF7A4D), 0.5f);
    c.FillEllipse(x, y + 12, 9, 13, Hex(0xE8452F));
    c.FillRect(x - 6, y - 2, x + 6, y, Hex(0x1E1826));
  }
  return c;
}

Canvas River() {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0xF58C5A), Hex(0xFFE1AE), 0, 280);
  c.Glow(470, 250, 160, Hex(0xFFF1C2), 0.7f);
  c.FillEllipse(470, 250, 36, 36, Hex(0xFFF4D6));
  // The hills are painted before the water, which cuts them off at y = 290.
  c.FillEllipse(120, 300, 260, 70, Hex(0xB07F8E));
  c.FillEllipse(520, 310, 300, 60, Hex(0x9A6F86));
  c.FillRect(0, 290, kW, 410, Hex(0xE49A78));
  for (int y = 290; y < 410; ++y) {
    // One-pixel rows make the gradient: t is 0 at y = 290 and 119/120 at the last row, taking the
    // water from the sunset's orange to blue.
    const float t = (y - 290) / 120.0f;
    c.FillRect(0, y, kW, y + 1, Mix(Hex(0xF2B088), Hex(0x5E6E9E), t));
  }
  Lcg r(9);
  for (int i = 0; i < 34; ++i) {
    const float y = 300 + r.Next() * 100, w = 20 + r.Next() * 60;
    // The glints are centred under the sun at x = 470 and spread as they come nearer: up to 27
    // pixels either way at y = 300, up to 97 at y = 400.
    const float x = 470 + (r.Next() - 0.5f) * (40 + (y - 290) * 1.4f);
    c.Line(x - w / 2, y, x + w / 2, y, 2, Hex(0xFFF0C8), 0.7f);
  }
  c.FillRect(0, 400, kW, kH, Hex(0x5C7A43));
  c.FillEllipse(320, 404, 420, 14, Hex(0x6F8F4F));
  for (int i = 0; i < 60; ++i) {
    const float x = r.Next() * kW, h = 10 + r.Next() * 18;
    // Blades are rooted at y = 470, stand 10 to 28 pixels high and lean at most 4 pixels to either
    // side.
    c.Line(x, 470, x + (r.Next() - 0.5f) * 8, 470 - h, 2, Hex(0x46633A));
  }
  return c;
}

// The riverbank at night: two friends watching the sky; the variant adds fireworks.
Canvas Festival(bool fireworks) {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0x0B1030), Hex(0x43346E), 0, 330);
  // The fireworks block below takes nothing from this generator, so both variants get the same
  // stars and the same streaks on the water. Drawing a number in that block would shift the
  // streaks in one picture only.
  Lcg r(21);
  for (int i = 0; i < 120; ++i) {
    // One number sets both size and brightness, so larger stars are brighter: 0 gives 0.8 and 0.4,
    // while values near 1 give almost 1.8 and 1.0.
    const float x = r.Next() * kW, y = r.Next() * 300, s = r.Next();
    c.FillEllipse(x, y, 0.8f + s, 0.8f + s, Hex(0xFFFFFF), 0.4f + s * 0.6f);
  }
  c.Glow(110, 80, 60, Hex(0xFFF6D8), 0.35f);
  c.FillEllipse(110, 80, 24, 24, Hex(0xFFF6D8));
  if (fireworks) {
    const std::pair<std::pair<float, float>, std::uint32_t> bursts[] = {
        {{430, 110}, 0xFF6B8B}, {{540, 170}, 0x7FE0FF}, {{330, 180}, 0xFFD35C}};
    for (const auto& [at, colour] : bursts) {
      const auto [x, y] = at;
      c.Glow(x, y, 90, Hex(colour), 0.35f);
      for (int k = 0; k < 24; ++k) {
        // 24 rays stand 15 degrees apart. Each runs from 14 to 62 pixels from the centre, with a
        // white spark beyond its tip at 68.
        const float a = k * 2 * kPi / 24;
        c.Line(x + std::cos(a) * 14, y + std::sin(a) * 14, x + std::cos(a) * 62, y + std::sin(a) * 62, 2.5f, Hex(colour), 0.9f);
        c.FillEllipse(x + std::cos(a) * 68, y + std::sin(a) * 68, 3, 3, Hex(0xFFFFFF), 0.9f);
      }
    }
  }
  c.FillRect(0, 320, kW, 400, Hex(0x1B2150));
  for (int i = 0; i < 40; ++i) {
    const float y = 325 + r.Next() * 70, x = r.Next() * kW;
    // With fireworks the streaks turn pink; otherwise they are a pale blue.
    c.Line(x - 18, y, x + 18, y, 1.5f, fireworks ? Hex(0xFFC0D0) : Hex(0xBFC8FF), 0.35f);
  }
  c.FillRect(0, 392, kW, kH, Hex(0x141026));
  c.FillEllipse(320, 396, 400, 18, Hex(0x1B1533));
  // Two figures on the bank, seen from behind.
  const Rgb figure = Hex(0x07050F);
  c.FillEllipse(270, 356, 22, 24, figure);
  c.FillRect(240, 376, 300, 440, figure, 1, 20);
  c.FillRect(248, 340, 292, 372, figure, 1, 18);  // long hair
  c.FillEllipse(362, 352, 22, 24, figure);
  c.FillRect(330, 372, 396, 440, figure, 1, 20);
  return c;
}

// The another story's own background: the way home under lanterns at night.
Canvas NightPath() {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0x0D1235), Hex(0x2E2A5C), 0, 300);
  Lcg r(77);
  for (int i = 0; i < 80; ++i) c.FillEllipse(r.Next() * kW, r.Next() * 240, 1.2f, 1.2f, Hex(0xFFFFFF), 0.3f + r.Next() * 0.6f);
  c.FillEllipse(140, 320, 300, 90, Hex(0x1A1838));
  c.FillEllipse(540, 330, 260, 70, Hex(0x15132E));
  c.FillRect(0, 330, kW, kH, Hex(0x1E1A30));
  // The path narrows towards the hills.
  for (int y = 330; y < kH; ++y) {
    // The half width grows from 30 at the horizon to 288 on the last row, so the path spans x = 32
    // to 608 at the bottom.
    const float t = (y - 330) / 150.0f, half = 30 + t * 260;
    c.FillRect(320 - half, y, 320 + half, y + 1, Mix(Hex(0x3A3450), Hex(0x5A5068), t));
  }
  for (int i = 0; i < 6; ++i) {
    // t runs from 0 (far) to 1 (near) and drives height, distance from the middle and size
    // together. The first pair stands at x = 260 and 380 with s = 0.4, the last at -40 and 680
    // with s = 1.4, where only part of its glow reaches the picture. Going from far to near lets
    // nearer lanterns cover farther ones.
    const float t = i / 5.0f, y = 300 + t * 120, x = 320 - (60 + t * 300), x2 = 320 + (60 + t * 300), s = 0.4f + t;
    for (float lx : {x, x2}) {
      c.Line(lx, y + 30 * s, lx, y + 90 * s, 3 * s, Hex(0x121020));
      c.Glow(lx, y + 22 * s, 40 * s, Hex(0xFFB060), 0.45f);
      c.FillEllipse(lx, y + 22 * s, 9 * s, 12 * s, Hex(0xF06A3A));
    }
  }
  return c;
}

Canvas Plain(Rgb colour) {
  Canvas c(kW, kH);
  c.VerticalGradient(colour, colour);
  return c;
}

void Centered(Canvas& c, const char* text, float y, float scale, Rgb colour, float alpha = 1) {
  // Half the space left over goes on each side; a text wider than the canvas would start at a
  // negative x.
  c.Text(text, (static_cast<float>(c.width()) - Canvas::TextWidth(text, scale)) / 2, y, scale, colour, alpha);
}

Canvas BrandLogo() {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0xFFFFFF), Hex(0xEEF1F8));
  c.FillEllipse(320, 200, 70, 70, Hex(0x2B3A67));
  // The smaller white disc leaves a navy ring of the larger one, and the pink dot then lies over
  // its inner edge.
  c.FillEllipse(320, 200, 46, 46, Hex(0xFFFFFF));
  c.FillEllipse(336, 186, 16, 16, Hex(0xE86A92));
  Centered(c, "ORVEX", 300, 10, Hex(0x2B3A67));
  Centered(c, "DEMO WORKS", 390, 3, Hex(0x7A86A8));
  return c;
}

Canvas TitleBackground() {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0xF6C7D8), Hex(0x8EC5EA));
  CherryTree(c, 60, 500);
  CherryTree(c, 590, 520);
  Lcg r(33);
  for (int i = 0; i < 50; ++i) c.FillEllipse(r.Next() * kW, r.Next() * kH, 4, 3, Hex(0xFFFFFF), 0.7f);
  // The pale copy, four pixels lower, must come first so that the dark letters lie on top and it
  // shows only as an edge beneath them.
  Centered(c, "ORVEX", 60, 12, Hex(0xFFFFFF), 0.6f);
  Centered(c, "ORVEX", 56, 12, Hex(0x3A4778));
  Centered(c, "AFTER SCHOOL", 156, 4, Hex(0x3A4778));
  return c;
}

// A button picture: navy with white letters, or lit pink with navy letters.
Canvas Button(const std::string& label, bool lit, int width = 278, int height = 40, float scale = 3) {
  Canvas c(width, height);
  c.VerticalGradient(lit ? Hex(0xFFE3EE) : Hex(0x34406E), lit ? Hex(0xF7B6CF) : Hex(0x232C52));
  c.FillRect(0, 0, static_cast<float>(width), 2, lit ? Hex(0xFFFFFF) : Hex(0x5A6698));
  // The text is taken to be 7 * scale high: with height 40 and scale 3 it starts at (40 - 21) / 2
  // = 9.5.
  Centered(c, label.c_str(), (static_cast<float>(height) - 7 * scale) / 2, scale, lit ? Hex(0x34406E) : Hex(0xFFFFFF));
  return c;
}

// The full-screen backdrop of a system screen, with its name at the top.
Canvas ScreenBase(const char* name) {
  Canvas c(kW, kH);
  c.VerticalGradient(Hex(0xDCE6F7), Hex(0xF6D6E4));
  // The seed depends only on the length of the name, so CG ROOM and STORIES, both seven characters
  // long, get the same pattern of pale discs.
  Lcg r(static_cast<std::uint32_t>(std::string_view(name).size() * 97));
  for (int i = 0; i < 30; ++i) c.FillEllipse(r.Next() * kW, r.Next() * kH, 30 + r.Next() * 50, 30 + r.Next() * 50, Hex(0xFFFFFF), 0.25f);
  // Painted after the discs so that the name stands on an even bar.
  c.FillRect(0, 20, kW, 58, Hex(0x34406E), 0.85f);
  Centered(c, name, 29, 3, Hex(0xFFFFFF));
  return c;
}

// ---- characters ----

struct Look {
  // DemoArtwork fills this struct by position, so a new or moved field means changing those
  // initialisers too. accent colours the buttons or the ribbon, depending on the outfit.
  Rgb hair, skin, eyes, clothes, accent;
  bool longHair;
  bool boy;
  // Has no effect when boy is set, because Character tests boy first.
  bool casual;
};

void Character(Canvas& c, const Look& k, bool smile) {
  // The middle of the 300-pixel canvas made by CharacterPicture; nearly all x values are offsets
  // from it.
  const float cx = 150;
  // Long hair goes first so that neck, clothes and head cover all but its sides.
  if (k.longHair) c.FillRect(cx - 70, 100, cx + 70, 340, k.hair, 1, 56);
  // Body and clothes.
  c.FillRect(cx - 22, 190, cx + 22, 252, k.skin, 1, 8);
  c.FillEllipse(cx, 270, 96, 40, k.clothes);
  c.FillRect(cx - 90, 268, cx + 90, 440, k.clothes, 1, 28);
  if (k.boy) {
    c.FillRect(cx - 26, 236, cx + 26, 256, k.clothes, 1, 6);
    c.FillRect(cx - 24, 236, cx + 24, 241, Hex(0xFFFFFF), 1, 2);
    for (int i = 0; i < 4; ++i) c.FillEllipse(cx, 282 + i * 38, 5, 5, k.accent);
  } else if (k.casual) {
    // Skin is painted over the clothes again to open the neckline, before the white collar lines
    // are laid across it.
    c.FillEllipse(cx, 250, 30, 18, k.skin);
    c.Line(cx - 24, 246, cx, 300, 14, Hex(0xFFFFFF));
    c.Line(cx + 24, 246, cx, 300, 14, Hex(0xFFFFFF));
    // The lapels are the clothes' own colour darkened by 15 per cent, so they suit any outfit.
    c.Line(cx - 30, 250, cx - 4, 330, 8, Mix(k.clothes, Hex(0x000000), 0.15f));
    c.Line(cx + 30, 250, cx + 4, 330, 8, Mix(k.clothes, Hex(0x000000), 0.15f));
    for (int i = 0; i < 3; ++i) c.FillEllipse(cx, 350 + i * 30, 4, 4, k.accent);
  } else {
    // A white collar open in a V at the front, a ribbon below.
    c.FillEllipse(cx, 248, 22, 12, k.skin);
    c.Line(cx - 18, 248, cx, 284, 12, Hex(0xFFFFFF));
    c.Line(cx + 18, 248, cx, 284, 12, Hex(0xFFFFFF));
    // Narrower and shorter skin lines go over the white ones, leaving white only along the outer
    // edge and at the point of the V.
    c.Line(cx - 12, 248, cx, 276, 8, k.skin);
    c.Line(cx + 12, 248, cx, 276, 8, k.skin);
    c.FillEllipse(cx - 14, 290, 16, 10, k.accent);
    c.FillEllipse(cx + 14, 290, 16, 10, k.accent);
    // The knot comes after both loops and is a darker shade, so it stands out where they meet.
    c.FillEllipse(cx, 291, 7, 7, Mix(k.accent, Hex(0x000000), 0.2f));
  }
  // Head.
  c.FillEllipse(cx, 122, 68, 72, k.hair);
  // The face is smaller and set 20 pixels lower than the hair behind it, which leaves hair showing
  // at the top and sides. The three ellipses that follow lay the fringe over the forehead.
  c.FillEllipse(cx, 142, 56, 60, k.skin);
  c.FillEllipse(cx - 34, 92, 36, 26, k.hair);
  c.FillEllipse(cx, 84, 40, 26, k.hair);
  c.FillEllipse(cx + 34, 92, 36, 26, k.hair);
  if (!k.boy) {
    c.FillRect(cx - 66, 110, cx - 48, 220, k.hair, 1, 9);
    c.FillRect(cx + 48, 110, cx + 66, 220, k.hair, 1, 9);
  }
  // Face.
  const Rgb dark = Hex(0x3A2A2A);
  c.Line(cx - 32, 128, cx - 14, 126, 3, Mix(k.hair, dark, 0.4f));
  c.Line(cx + 14, 126, cx + 32, 128, 3, Mix(k.hair, dark, 0.4f));
  if (smile) {
    // With y growing downwards, angles from pi to 2 pi are the upper half of the ellipse, so the
    // eyes are closed in upward curves and the eye colour does not show. The mouth uses the lower
    // half, which lifts its corners.
    c.Arc(cx - 22, 152, 9, 7, kPi, 2 * kPi, 3.5f, dark);
    c.Arc(cx + 22, 152, 9, 7, kPi, 2 * kPi, 3.5f, dark);
    c.Arc(cx, 172, 11, 8, 0.15f, kPi - 0.15f, 3, Hex(0xB0505A));
    c.FillEllipse(cx - 36, 168, 11, 6, Hex(0xFF8FA0), 0.35f);
    c.FillEllipse(cx + 36, 168, 11, 6, Hex(0xFF8FA0), 0.35f);
  } else {
    for (float ex : {cx - 22, cx + 22}) {
      c.FillEllipse(ex, 150, 8, 11, k.eyes);
      // The highlight sits to the right in both eyes, as if lit from one side.
      c.FillEllipse(ex + 2, 146, 3, 3, Hex(0xFFFFFF));
    }
    c.Line(cx - 7, 178, cx + 7, 178, 2.5f, Hex(0xB0505A));
  }
}

Canvas CharacterPicture(const Look& k, bool smile) {
  // No backdrop is painted here, unlike in the scenes, so the area around the figure keeps what
  // the Canvas constructor put there. The clothes reach y = 440, the bottom edge.
  Canvas c(300, 440);
  Character(c, k, smile);
  return c;
}

// The six heroines of the album and the another stories, in the order of their picture stems.
struct Heroine {
  const char* stem;  // the pictures' names: amri_off.ogf, cgmode_amri.ogf, stand_amri.ogf, ...
  const char* name;
  Look look;
};

const Look kAoi{Hex(0x8A5A3C), Hex(0xFCE3D2), Hex(0x6A3E2A), Hex(0x2F3D6B), Hex(0xD63A4A), true, false, false};
const Look kRen{Hex(0x26262E), Hex(0xF6DCC8), Hex(0x2A2A3A), Hex(0x1E2233), Hex(0xE0C060), false, true, false};

const Heroine kHeroines[] = {
    {"amri", "AOI", kAoi},
    {"brel", "REN", kRen},
    {"cosu", "MIO", {Hex(0x1E1E2A), Hex(0xFBE6DA), Hex(0x3050A0), Hex(0x2F3D6B), Hex(0x4A7AD6), true, false, false}},
    {"deni", "SAKI", {Hex(0xE0B24A), Hex(0xFCE6D6), Hex(0x3F7A3A), Hex(0x2F3D6B), Hex(0xE08A2A), false, false, false}},
    {"emol", "YUI", {Hex(0xE58FB0), Hex(0xFDE8DE), Hex(0x9A3A6A), Hex(0xF4F0E6), Hex(0xC04A8A), true, false, true}},
    {"fura", "KANA", {Hex(0x3F6E5A), Hex(0xF7E0CC), Hex(0x2A4A3A), Hex(0x2F3D6B), Hex(0x3AA07A), false, false, false}},
};

// A scene with a character drawn large in front of it, as an event picture frames her.
Canvas CloseUp(Canvas scene, const Look& k, bool smile, float x) {
  scene.Draw(CharacterPicture(k, smile), x, 40, 1.15f);
  return scene;
}

// A soft panel of the colour of the screens, for the pictures shown beside their buttons.
Canvas Panel(int width, int height) {
  Canvas c(width, height);
  c.VerticalGradient(Hex(0xF3F0F8), Hex(0xE4DDF0));
  c.FillRect(0, 0, static_cast<float>(width), 3, Hex(0x34406E));
  c.FillRect(0, static_cast<float>(height) - 3, static_cast<float>(width), static_cast<float>(height), Hex(0x34406E));
  return c;
}

// A heroine on a soft panel with her name below: the CG room's hover picture shows her head
// and shoulders smiling, the another stories' stand picture the whole of her.
Canvas HeroinePanel(const Heroine& h, int width, int height, bool smile, float scale) {
  Canvas c = Panel(width, height);
  const float w = static_cast<float>(width), bottom = static_cast<float>(height);
  c.Glow(w / 2, bottom * 0.46f, w * 0.55f, Mix(h.look.accent, Hex(0xFFFFFF), 0.5f), 0.6f);
  c.Draw(CharacterPicture(h.look, smile), (w - 300 * scale) / 2, 12, scale);
  c.FillRect(0, bottom - 43, w, bottom - 3, Hex(0x34406E), 0.85f);
  Centered(c, h.name, bottom - 33, 3, Hex(0xFFFFFF));
  return c;
}

// A neutral panel with a line of text, shown while no heroine is pointed at.
Canvas NeutralPanel(int width, int height, const char* text) {
  Canvas c = Panel(width, height);
  Lcg r(static_cast<std::uint32_t>(width + height));
  for (int i = 0; i < 16; ++i) {
    c.FillEllipse(r.Next() * width, r.Next() * height, 10 + r.Next() * 30, 10 + r.Next() * 30, Hex(0xFFFFFF), 0.5f);
  }
  Centered(c, text, static_cast<float>(height) / 2 - 7, 2, Hex(0x7A86A8));
  return c;
}

// The CG page's heading with the heroine's name, laid over the page background at (113, 6).
Canvas Banner(const Heroine& h) {
  Canvas c(414, 56);
  c.VerticalGradient(Hex(0xFFE3EE), Hex(0xF7B6CF));
  c.FillRect(0, 0, 414, 3, Hex(0x34406E));
  c.FillRect(0, 53, 414, 56, Hex(0x34406E));
  c.FillEllipse(36, 28, 18, 18, h.look.accent);
  c.FillEllipse(378, 28, 18, 18, h.look.accent);
  Centered(c, h.name, 14, 4, Hex(0x34406E));
  return c;
}

// A screen with frames drawn where its pictures will appear.
Canvas FramedScreen(const char* name, std::initializer_list<std::array<float, 4>> frames) {
  Canvas c = ScreenBase(name);
  for (const auto& [x0, y0, x1, y1] : frames) {
    c.FillRect(x0 - 6, y0 - 6, x1 + 6, y1 + 6, Hex(0x34406E), 0.25f, 6);
    c.FillRect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, Hex(0xFFFFFF), 1, 3);
  }
  return c;
}

// The list of another stories: a heading over each column and the rows' boxes, where the list
// writes genre, title, maker and size.
Canvas StoryList() {
  Canvas c = ScreenBase("ANOTHER STORIES");
  const Rgb navy = Hex(0x34406E);
  c.Text("GENRE", 20, 88, 2, navy);
  c.Text("TITLE", 168, 88, 2, navy);
  c.Text("MAKER", 356, 88, 2, navy);
  c.Text("SIZE", 522, 88, 2, navy);
  c.FillRect(14, 104, 626, 106, navy, 0.6f);
  for (const float y : {123.0f, 181.0f, 243.0f, 311.0f, 375.0f}) {
    c.FillRect(12, y - 11, 628, y + 33, Hex(0xFFFFFF), 0.45f, 8);
    for (const auto& [x0, x1] : {std::pair{168.0f, 324.0f}, {356.0f, 489.0f}, {522.0f, 571.0f}}) {
      // The list font is 25 high, centred on the 21 rows of the box: its white reaches 2 beyond.
      c.FillRect(x0 - 4, y - 4, x1 + 4, y + 25, Hex(0xB8C0DA), 1, 2);
      c.FillRect(x0 - 2, y - 2, x1 + 2, y + 23, Hex(0xFFFFFF));
    }
  }
  return c;
}

// A genre's tag in the list: its name on its own colour.
Canvas GenreTag(const char* label, Rgb colour) {
  Canvas c(140, 36);
  c.VerticalGradient(Mix(colour, Hex(0xFFFFFF), 0.25f), colour);
  c.FillRect(0, 0, 140, 2, Mix(colour, Hex(0xFFFFFF), 0.6f));
  Centered(c, label, 11, 2, Hex(0xFFFFFF));
  return c;
}

}  // namespace

std::vector<Artwork> DemoArtwork() {
  std::vector<Artwork> art;
  const auto add = [&](std::string path, int bits, bool ogf, Canvas canvas) {
    art.push_back({std::move(path), bits, ogf, std::move(canvas)});
  };
  add("graphics/black.ogf", 24, true, Plain(Hex(0x000000)));
  add("graphics/white.ogf", 24, true, Plain(Hex(0xFFFFFF)));
  add("graphics/other/brand_logo.ogf", 24, true, BrandLogo());
  add("graphics/other/title/game_title_2.ogf", 24, true, TitleBackground());
  const std::pair<const char*, const char*> buttons[] = {
      {"start", "START"}, {"continue", "CONTINUE"}, {"another", "ANOTHER STORY"}, {"album", "ALBUM"}, {"end", "END"}};
  for (const auto& [file, label] : buttons) {
    add(std::string("graphics/other/title/") + file + "_s.ogf", 24, true, Button(label, false));
    add(std::string("graphics/other/title/") + file + "_l.ogf", 24, true, Button(label, true));
  }
  // The other system screens: load, preferences, album, CG room, music room and another stories.
  add("graphics/other/continue_back.ogf", 24, true, ScreenBase("LOAD"));
  const std::string cgRoom = "graphics/other/cg_room/", another = "graphics/other/another_story/";
  for (const bool on : {false, true}) {
    const std::string state = on ? "_on.ogf" : "_off.ogf";
    add("graphics/other/ari" + state, 24, true, Button("ON", on, 80, 30, 2));
    add("graphics/other/nashi" + state, 24, true, Button("OFF", on, 80, 30, 2));
    for (int speed = 1; speed <= 5; ++speed) {
      add("graphics/other/" + std::to_string(speed) + state, 24, true, Button(std::to_string(speed), on, 40, 30, 2));
    }
    add("graphics/other/back" + state, 24, true, Button("BACK", on, 110, 36, 2));
    add("graphics/other/next" + state, 24, true, Button("NEXT", on, 110, 36, 2));
    add("graphics/other/album/albumsel_cg" + state, 24, true, Button("CG ROOM", on, 420, 56, 4));
    add("graphics/other/album/albumsel_music" + state, 24, true, Button("MUSIC ROOM", on, 420, 56, 4));
    for (const Heroine& h : kHeroines) {
      add(cgRoom + h.stem + state, 24, true, Button(h.name, on, 96, 44, 3));
      add(another + h.stem + state, 24, true, Button(h.name, on, 150, 40, 2));
    }
    for (const char* control : {"pause", "play", "stop"}) {
      std::string label = control;
      for (char& ch : label) ch = static_cast<char>(ch - 'a' + 'A');
      add(std::string("graphics/other/music_room/") + control + state, 24, true, Button(label, on, 150, 36, 3));
    }
    // The music room's piece buttons are numbered by picture; those of the demo's two pieces
    // carry their names, the others stay blank.
    for (int nn : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29}) {
      const std::string number = (nn < 10 ? "0" : "") + std::to_string(nn);
      const char* title = nn == 3 ? " MORNING" : nn == 4 ? " EVENING" : " -----";
      add("graphics/other/music_room/music_" + number + state, 24, true, Button(number + title, on, 133, 32, 2));
    }
    add(another + "original" + state, 24, true, Button("ORIGINAL", on, 150, 40, 2));
    add(another + "sonota" + state, 24, true, Button("OTHERS", on, 150, 40, 2));
    add(another + "modoru" + state, 24, true, Button("BACK", on, 150, 40, 2));
    add(another + "anotherlist_back" + state, 24, true, Button("BACK", on, 110, 36, 2));
    add(another + "anotherlist_next" + state, 24, true, Button("NEXT", on, 110, 36, 2));
  }
  add("graphics/other/name_input.ogf", 24, true, ScreenBase("ALBUM"));
  // The hover areas show their neutral picture from the start: the screens' backgrounds hold it.
  const Canvas hoverBase = NeutralPanel(300, 260, "CHOOSE A HEROINE");
  Canvas cgRoomBase = FramedScreen("CG ROOM", {{170, 65, 470, 325}});
  cgRoomBase.Draw(hoverBase, 170, 65);
  add(cgRoom + "cgroom_base.ogf", 24, true, std::move(cgRoomBase));
  add(cgRoom + "cgmode_base.ogf", 24, true, hoverBase);
  for (const Heroine& h : kHeroines) {
    add(cgRoom + "cgmode_" + h.stem + ".ogf", 24, true, HeroinePanel(h, 300, 260, true, 0.8f));
    add(cgRoom + "cgbanner_" + h.stem + ".ogf", 24, true, Banner(h));
    add(another + "stand_" + h.stem + ".ogf", 24, true, HeroinePanel(h, 260, 320, false, 0.7f));
  }
  add("graphics/other/music_room/musicroom_base.ogf", 24, true, ScreenBase("MUSIC ROOM"));
  const Canvas standBase = NeutralPanel(260, 320, "CHOOSE A STORY");
  Canvas anotherBase = FramedScreen("ANOTHER STORY", {{353, 61, 613, 381}});
  anotherBase.Draw(standBase, 353, 61);
  add(another + "anotherstory_base.ogf", 24, true, std::move(anotherBase));
  add(another + "stand_base.ogf", 24, true, standBase);
  add(another + "anotherstory_list.ogf", 24, true, StoryList());
  const std::pair<const char*, std::uint32_t> genres[] = {
      {"action", 0xD6453A},  {"fantazy", 0x7A4FC0}, {"gag", 0xE8A020},    {"hardero", 0xB0306A},
      {"honobono", 0x6AAE4A}, {"horrer", 0x3A3A50},  {"jyunai", 0xE86A92}, {"meido", 0x4A6AA0},
      {"sf", 0x2A90B0},       {"sirias", 0x505A78},  {"spokon", 0xE0702A}, {"suiri", 0x6A5040}};
  const char* genreLabels[] = {"ACTION", "FANTASY", "COMEDY", "ADULT", "CALM", "HORROR",
                               "LOVE", "MAID", "SF", "SERIOUS", "SPORTS", "MYSTERY"};
  for (std::size_t g = 0; g < std::size(genres); ++g) {
    add(another + genres[g].first + ".ogf", 24, true, GenreTag(genreLabels[g], Hex(genres[g].second)));
  }
  add("another/hanabi/graphics/bg/bg_nightpath.ogf", 24, true, NightPath());
  add("graphics/bg/bg_school.ogf", 24, true, School());
  add("graphics/bg/bg_town.ogf", 24, true, Town());
  add("graphics/bg/bg_river.png", 24, false, River());

  Look aoiCasual = kAoi;
  aoiCasual.clothes = Hex(0xF2A7B8);
  aoiCasual.accent = Hex(0xFFFFFF);
  aoiCasual.casual = true;
  // Event pictures: named after the heroine they belong to in the CG room; the festival night
  // and its fireworks (F4, F8), where Aoi and Ren watch together, are listed under both.
  add("graphics/event/amri01_a.ogf", 24, true, CloseUp(River(), kAoi, false, 300));
  add("graphics/event/amri01_b.ogf", 24, true, CloseUp(River(), kAoi, true, 300));
  add("graphics/event/amri02.ogf", 24, true, CloseUp(Town(), aoiCasual, true, 160));
  add("graphics/event/f4.ogf", 24, true, Festival(false));
  add("graphics/event/f8.ogf", 24, true, Festival(true));
  add("graphics/event/brel01.ogf", 24, true, CloseUp(River(), kRen, true, 40));
  add("graphics/event/brel02.ogf", 24, true, CloseUp(School(), kRen, false, 40));

  const std::pair<const char*, const Look*> people[] = {
      {"aoi/uniform", &kAoi}, {"aoi/casual", &aoiCasual}, {"ren/uniform", &kRen}};
  for (const auto& [folder, look] : people) {
    add(std::string("graphics/chara/") + folder + "/normal.png", 32, false, CharacterPicture(*look, false));
    add(std::string("graphics/chara/") + folder + "/smile.png", 32, false, CharacterPicture(*look, true));
  }
  return art;
}
