// Where the picture sits in any window size, and which virtual key each SDL key becomes.
#include <gtest/gtest.h>

#include <string>

#include "platform/messages.h"
#include "platform/sdl/sdlkeymap.h"
#include "platform/sdl/sdlwindowsurface.h"

namespace platform {
namespace {

struct BoxCase {
  ScalingMode mode;
  int outW, outH;
  Letterbox want;
};

TEST(LetterboxTest, EachModePlacesThePictureInEveryOutputSize) {
  using enum ScalingMode;
  const BoxCase cases[] = {
      {Integer, 640, 480, {0, 0, 640, 480, true}},       {Integer, 1280, 960, {0, 0, 1280, 960, true}},
      {Integer, 1920, 1080, {320, 60, 1280, 960, true}}, {Integer, 1366, 768, {363, 144, 640, 480, true}},
      {Integer, 2560, 1440, {320, 0, 1920, 1440, true}}, {Integer, 800, 480, {80, 0, 640, 480, true}},
      {Integer, 320, 240, {0, 0, 320, 240, false}},      {Integer, 600, 480, {0, 15, 600, 450, false}},
      {Integer, 0, 0, {0, 0, 640, 480, true}},
      // Fit fills one side whatever the factor; a whole factor stays sharp.
      {Fit, 1366, 768, {171, 0, 1024, 768, false}},      {Fit, 1920, 1080, {240, 0, 1440, 1080, false}},
      {Fit, 1280, 960, {0, 0, 1280, 960, true}},         {Fit, 640, 480, {0, 0, 640, 480, true}},
      {Fit, 1000, 1000, {0, 125, 1000, 750, false}},     {Fit, 320, 240, {0, 0, 320, 240, false}},
      // Auto: whole multiples from twice the size, fit below.
      {Auto, 1366, 768, {171, 0, 1024, 768, false}},     {Auto, 1920, 1080, {320, 60, 1280, 960, true}},
      {Auto, 1279, 960, {0, 0, 1279, 959, false}},       {Auto, 640, 480, {0, 0, 640, 480, true}},
      {Auto, 2560, 1440, {320, 0, 1920, 1440, true}},    {Auto, 600, 480, {0, 15, 600, 450, false}},
  };
  for (const BoxCase& c : cases) {
    const Letterbox box = Letterbox::For(c.outW, c.outH, c.mode);
    const std::string what = std::to_string(static_cast<int>(c.mode)) + ": " + std::to_string(c.outW) + "x" + std::to_string(c.outH);
    EXPECT_EQ(box.x, c.want.x) << what;
    EXPECT_EQ(box.y, c.want.y) << what;
    EXPECT_EQ(box.w, c.want.w) << what;
    EXPECT_EQ(box.h, c.want.h) << what;
    EXPECT_EQ(box.integerScale, c.want.integerScale) << what;
  }
}

TEST(LetterboxTest, MapsWindowPositionsBackToThePicture) {
  const Letterbox twice = Letterbox::For(1280, 960, ScalingMode::Auto);
  EXPECT_EQ(twice.ToPicture(0, 0), std::make_pair(0, 0));
  EXPECT_EQ(twice.ToPicture(1, 1), std::make_pair(0, 0));
  EXPECT_EQ(twice.ToPicture(2, 3), std::make_pair(1, 1));
  EXPECT_EQ(twice.ToPicture(1279, 959), std::make_pair(639, 479));
  const Letterbox barred = Letterbox::For(1920, 1080, ScalingMode::Integer);
  EXPECT_EQ(barred.ToPicture(320 + 200, 60 + 100), std::make_pair(100, 50));
  // In the bars the position lies off the picture, so it hits nothing there.
  EXPECT_LT(barred.ToPicture(10, 10).first, 0);
  EXPECT_GE(barred.ToPicture(1900, 1070).second, 480);
  const Letterbox half = Letterbox::For(320, 240, ScalingMode::Integer);
  EXPECT_EQ(half.ToPicture(160, 120), std::make_pair(321, 241));
  // At 1.6x every output pixel maps to the picture pixel it shows, the edges included.
  const Letterbox fit = Letterbox::For(1366, 768, ScalingMode::Fit);
  EXPECT_EQ(fit.ToPicture(171, 0), std::make_pair(0, 0));
  EXPECT_EQ(fit.ToPicture(171 + 1023, 767), std::make_pair(639, 479));
  EXPECT_EQ(fit.ToPicture(171 + 160, 80), std::make_pair(100, 50));
  EXPECT_EQ(fit.ToPicture(171 + 161, 81), std::make_pair(100, 50));
  EXPECT_EQ(fit.ToPicture(170, 400).first, -1);
  EXPECT_EQ(fit.ToPicture(171 + 1024, 400).first, 640);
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
