// Where the picture sits in any window size, and which virtual key each SDL key becomes.
#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/sdl/sdlkeymap.h"
#include "platform/sdl/sdlwindowsurface.h"

namespace platform {
namespace {

// These tests need no window, because the functions under test only calculate. Letterbox::For
// places the 640 by 480 picture in an output size, and ToPicture turns a window position back into
// a picture position. VirtualKeyOf turns an SDL key into a Windows virtual key, and ControlCharOf
// turns such a key into the control character it types, if it has one.
struct BoxCase {
  int outW, outH;
  Letterbox want;
};

TEST(LetterboxTest, WholeMultiplesWhereTheyFitElseScaledDown) {
  // For 1920x1080 the width allows 3 times and the height 2.25, so the scale is 2: 1280x960, with
  // bars of 320 and 60. A window too small for the full picture gets a fraction: 600x480 gives
  // 0.9375, so 600x450 with 15 above. A window of no size falls back to the plain picture, which
  // avoids a scale of zero.
  const BoxCase cases[] = {
      {640, 480, {0, 0, 640, 480, true}},        {1280, 960, {0, 0, 1280, 960, true}},
      {1920, 1080, {320, 60, 1280, 960, true}},  {1366, 768, {363, 144, 640, 480, true}},
      {2560, 1440, {320, 0, 1920, 1440, true}},  {800, 480, {80, 0, 640, 480, true}},
      {320, 240, {0, 0, 320, 240, false}},       {600, 480, {0, 15, 600, 450, false}},
      {0, 0, {0, 0, 640, 480, true}},
  };
  for (const BoxCase& c : cases) {
    const Letterbox box = Letterbox::For(c.outW, c.outH);
    EXPECT_EQ(box.x, c.want.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.y, c.want.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.w, c.want.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.h, c.want.h) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.integerScale, c.want.integerScale) << c.outW << "x" << c.outH;
  }
}

TEST(LetterboxTest, MapsWindowPositionsBackToThePicture) {
  const Letterbox twice = Letterbox::For(1280, 960);
  EXPECT_EQ(twice.ToPicture(0, 0), std::make_pair(0, 0));
  EXPECT_EQ(twice.ToPicture(1, 1), std::make_pair(0, 0));
  // Positions round down at double size: 3 / 2 gives 1.
  EXPECT_EQ(twice.ToPicture(2, 3), std::make_pair(1, 1));
  EXPECT_EQ(twice.ToPicture(1279, 959), std::make_pair(639, 479));
  const Letterbox barred = Letterbox::For(1920, 1080);
  // The bar comes off before the division: (520 - 320) / 2 is 100 and (160 - 60) / 2 is 50.
  EXPECT_EQ(barred.ToPicture(320 + 200, 60 + 100), std::make_pair(100, 50));
  // In the bars the position lies off the picture, so it hits nothing there.
  EXPECT_LT(barred.ToPicture(10, 10).first, 0);
  // Positions are not clamped to the edge: (1070 - 60) / 2 is 505, below the last picture row,
  // 479.
  EXPECT_GE(barred.ToPicture(1900, 1070).second, 480);
  const Letterbox half = Letterbox::For(320, 240);
  // One window pixel covers two picture pixels here, and its middle decides: (160 + 0.5) * 2 is
  // 321.
  EXPECT_EQ(half.ToPicture(160, 120), std::make_pair(321, 241));
}

// The scancode stays unknown unless a case gives one, so in the other cases the key code and
// modifiers alone must decide.
SDL_Keysym Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Keysym k{};
  k.sym = sym;
  k.mod = mod;
  k.scancode = scancode;
  return k;
}

TEST(KeyMapTest, SdlKeysBecomeVirtualKeys) {
  // Left and right modifier keys share one virtual key, and keypad digits count up from 0x60.
  // Pause changes its key when Ctrl is held. A key with no counterpart gives 0.
  const std::pair<SDL_Keysym, int> cases[] = {
      {Key(SDLK_a), 'A'},          {Key(SDLK_z), 'Z'},
      {Key(SDLK_0), '0'},          {Key(SDLK_9), '9'},
      {Key(SDLK_RETURN), VK_RETURN}, {Key(SDLK_KP_ENTER), VK_RETURN},
      {Key(SDLK_SPACE), VK_SPACE}, {Key(SDLK_ESCAPE), VK_ESCAPE},
      {Key(SDLK_TAB), VK_TAB},     {Key(SDLK_LCTRL), VK_CONTROL},
      {Key(SDLK_RCTRL), VK_CONTROL}, {Key(SDLK_LALT), VK_MENU},
      {Key(SDLK_RSHIFT), VK_SHIFT}, {Key(SDLK_F1), VK_F1},
      {Key(SDLK_F12), VK_F1 + 11}, {Key(SDLK_UP), VK_UP},
      {Key(SDLK_PAGEDOWN), VK_NEXT}, {Key(SDLK_KP_0), 0x60},
      {Key(SDLK_KP_7), 0x67},      {Key(SDLK_COMMA), 0xBC},
      {Key(SDLK_PERIOD), 0xBE},    {Key(SDLK_PAUSE), 0x13},
      {Key(SDLK_PAUSE, KMOD_LCTRL), VK_CANCEL},
      // A letter key of another script keeps its letter's virtual key.
      {Key(0x430, KMOD_NONE, SDL_SCANCODE_F), 'F'},
      {Key(SDLK_UNKNOWN), 0},
  };
  for (const auto& [key, vk] : cases) EXPECT_EQ(VirtualKeyOf(key), vk) << "SDL key " << key.sym;
}

TEST(KeyMapTest, KeysThatMakeControlCharacters) {
  EXPECT_EQ(ControlCharOf(VK_RETURN, false), '\r');
  EXPECT_EQ(ControlCharOf(VK_TAB, false), '\t');
  EXPECT_EQ(ControlCharOf(VK_ESCAPE, false), '\x1b');
  EXPECT_EQ(ControlCharOf(VK_BACK, false), '\b');
  // Ctrl with a letter gives the letter's place in the alphabet, so C gives 3. Without Ctrl the
  // result is 0, as it is for the space bar, since neither types a control character.
  EXPECT_EQ(ControlCharOf('C', true), '\x03');
  EXPECT_EQ(ControlCharOf('C', false), 0);
  EXPECT_EQ(ControlCharOf(VK_SPACE, false), 0);
}

}  // namespace
}  // namespace platform
