// The log pane's window on a real X server: its own SDL window beside the game's, drawn with the
// display font, scrolled by the wheel and keys sent to it, and closed by its close button; the
// game's window sees none of its input.
#include "platform/sdl/sdltextwindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdlbackend.h"
#include "platform_sdl/sdltestsupport.h"

namespace platform {
namespace {

using Recorder = orvex_test::MessageRecorder;

TEST(SdlTextWindowTest, ShowsScrollsAndClosesOnItsOwn) {
  std::string why;
  if (!orvex_test::UseRealXServer(&why)) GTEST_SKIP() << "no X server for the real-window tests: " << why;
  if (!TextRenderer::Create("")) GTEST_SKIP() << "no Japanese font installed";
  SdlBackend backend;
  std::unique_ptr<WindowSurface> game = backend.CreateWindowSurface();
  Recorder gameInput(backend.queue());
  Recorder closes(backend.queue());
  game->SetInputTarget(&gameInput);
  game->Show(true);
  std::unique_ptr<TextWindow> pane = backend.CreateTextWindow("ORVEX - ScenarioProcessor", 0, 512, 640, 256);
  auto* sdl = dynamic_cast<SdlTextWindow*>(pane.get());
  ASSERT_NE(sdl, nullptr);
  ASSERT_NE(sdl->sdlWindow(), nullptr) << SDL_GetError();
  EXPECT_STREQ(SDL_GetWindowTitle(sdl->sdlWindow()), "ORVEX - ScenarioProcessor");
  pane->SetCloseTarget(&closes);
  pane->Show(true);
  for (int i = 0; i < 30; ++i) pane->Append("line " + std::to_string(i) + "\r\n");
  const auto pump = [&] { backend.queue().RunUntil([] { return false; }, 100'000); };
  pump();
  gameInput.got.clear();

  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels = sdl->ReadBack(&w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 256);
  const auto lit = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += (pixels[static_cast<std::size_t>(y) * w + x] & 0xFF) > 0x80;
    }
    return n;
  };
  EXPECT_GT(lit(4, 120, 4, 29), 20);    // text in the first row
  EXPECT_EQ(lit(200, 600, 4, 250), 0);  // nothing right of the short lines
  // Following the end, the thumb of the bar sits at the bottom.
  EXPECT_EQ(pixels[static_cast<std::size_t>(250) * w + 638] & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(pixels[static_cast<std::size_t>(5) * w + 638] & 0xFFFFFF, 0u);
  EXPECT_EQ(pane->top(), 21u);

  const Uint32 id = sdl->windowId();
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = id;
  e.wheel.y = 2;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = id;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_PAGEUP;
  e.key.keysym.scancode = SDL_SCANCODE_PAGEUP;
  SDL_PushEvent(&e);
  pump();
  EXPECT_EQ(pane->top(), 21u - 6u - 8u);
  EXPECT_FALSE(pane->followsEnd());
  pixels = sdl->ReadBack(&w, &h);
  EXPECT_EQ(pixels[static_cast<std::size_t>(250) * w + 638] & 0xFFFFFF, 0u);  // the thumb went up

  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  pump();
  ASSERT_EQ(closes.got.size(), 1u);
  EXPECT_EQ(closes.got[0].msg, WM_CLOSE);
  EXPECT_TRUE(gameInput.got.empty());
  pane.reset();
  game.reset();
}

}  // namespace
}  // namespace platform
