// The SDL window on the dummy video driver and on a real X server (Xvfb): size, pixels, scaling,
// and input arriving as window messages in 640x480 coordinates.
#include "platform/sdl/sdlwindowsurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/messagequeue.h"
#include "platform/sdl/sdlbackend.h"
#include "platform/textrenderer.h"
#include "platform/window.h"
#include "platform_sdl/leaksuppressions.h"
#include "platform_sdl/sdltestsupport.h"
#include "support/xserver.h"

namespace platform {
namespace {

using Recorder = orvex_test::MessageRecorder;

class SdlWindowTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "x11") {
      std::string why;
      if (!orvex_test::StartXServer(&why)) GTEST_SKIP() << "no X server for the real-window tests: " << why;
      orvex_test::PinSystemLibraries();
      // Full screen and minimising are the window manager's to grant; a bare X server leaves the
      // window as it is. The other tests run without one, as SDL waits on a window manager's
      // start-up when a window opens then.
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      if ((name.starts_with("FullScreen") || name.starts_with("BringToFront") || name.starts_with("Framed")) &&
          !orvex_test::StartWindowManager()) {
        GTEST_SKIP() << "no window manager for this test (openbox, installed by ./setup)";
      }
    }
    setenv("SDL_VIDEODRIVER", GetParam().c_str(), 1);
    // The window alone: with the controllers open, the leak checker's end-of-run pass failed now
    // and then in the tests that run a window manager.
    setenv("ORVEX_GAMEPADS", "0", 1);
    backend_ = std::make_unique<SdlBackend>();
    surface_ = backend_->CreateWindowSurface();
    sdl_ = static_cast<SdlWindowSurface*>(surface_.get());
    ASSERT_NE(sdl_->sdlWindow(), nullptr) << SDL_GetError();
    target_ = std::make_unique<Recorder>(backend_->queue());
    surface_->SetInputTarget(target_.get());
    surface_->Show(true);
    Settle();
  }
  void TearDown() override {
    target_.reset();
    surface_.reset();
    backend_.reset();
    unsetenv("ORVEX_GAMEPADS");
  }

  // Lets the window system catch up: pumps the loop for a moment, then forgets what came.
  void Settle() {
    Pump(100);
    if (target_) target_->got.clear();
  }
  void Pump(int ms) {
    backend_->queue().RunUntil([] { return false; }, std::int64_t{ms} * 1000);
  }
  // Window systems answer in their own time, slowly on a loaded machine.
  bool WaitFor(const std::function<bool()>& done) { return backend_->queue().RunUntil(done, 10'000'000); }
  std::pair<int, int> WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->sdlWindow(), &w, &h);
    return {w, h};
  }

  void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void PushButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(sdl_->sdlWindow());
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(sdl_->sdlWindow());
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  void PushKey(SDL_Keycode sym, SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(sdl_->sdlWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    Push(e);
  }
  void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(sdl_->sdlWindow());
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }
  void PushWindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdl_->sdlWindow());
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    Push(e);
  }
  void PumpPending() { backend_->queue().PumpPending(); }

  // A picture with a different colour in every pixel, drawn into the window and presented.
  void PresentPattern() {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(PixelStride(640)) * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        std::uint8_t* p = bits.data() + static_cast<std::size_t>(479 - y) * PixelStride(640) + x * 3;
        p[0] = static_cast<std::uint8_t>(x);      // blue
        p[1] = static_cast<std::uint8_t>(y);      // green
        p[2] = static_cast<std::uint8_t>(x ^ y);  // red
      }
    }
    surface_->Blit(0, 0, 640, 480, {bits.data(), 640, 480, PixelStride(640)}, 0, 0);
    surface_->Present();
  }
  static std::uint32_t PatternAt(int x, int y) {
    return 0xFF000000u | (std::uint32_t((x ^ y) & 0xFF) << 16) | (std::uint32_t(y & 0xFF) << 8) | (x & 0xFF);
  }
  // The window's pixels once the window system has given the window its new size: the frame is
  // w x h and shows picture pixel (x, y) at window pixel (wx, wy).
  WindowFrame ShownFrame(int w, int h, int wx, int wy, int x, int y) {
    WindowFrame frame;
    WaitFor([&] {
      frame = sdl_->ReadBack();
      return frame.width == w && frame.height == h && frame.At(wx, wy) == PatternAt(x, y);
    });
    return frame;
  }

  // Clicks at window coordinates and returns the picture positions of the down and up messages.
  std::vector<std::pair<int, int>> ClickAt(int x, int y) {
    target_->got.clear();
    PushButton(SDL_BUTTON_LEFT, true, x, y);
    PushButton(SDL_BUTTON_LEFT, false, x, y);
    PumpPending();
    std::vector<std::pair<int, int>> at;
    for (const Message& m : target_->got) {
      if (m.msg == WM_LBUTTONDOWN || m.msg == WM_LBUTTONUP) at.emplace_back(LoWord(m.lParam), HiWord(m.lParam));
    }
    EXPECT_EQ(target_->Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(target_->Of(WM_LBUTTONUP).size(), 1u);
    return at;
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<WindowSurface> surface_;
  SdlWindowSurface* sdl_ = nullptr;
  std::unique_ptr<Recorder> target_;
};

TEST_P(SdlWindowTest, OpensAt640x480AndPresentShowsThePixels) {
  EXPECT_EQ(WindowSize(), std::make_pair(640, 480));
  EXPECT_FALSE(surface_->IsFullScreen());
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(surface_->DesktopSize(), std::make_pair(desktop.w, desktop.h));
  surface_->ShowCursor(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  surface_->ShowCursor(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  surface_->SetTitle("\x83\x65\x83\x58\x83\x67");  // テスト
  EXPECT_STREQ(SDL_GetWindowTitle(sdl_->sdlWindow()), "テスト");

  PresentPattern();
  EXPECT_EQ(surface_->presentCount(), 1u);
  const WindowFrame frame = sdl_->ReadBack();
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 5) ASSERT_EQ(frame.At(x, y), PatternAt(x, y)) << x << "," << y;
  }
}

// An overlay is shown over the pixels at once and goes leaving the window as it was; the pixels,
// which the engine reads back, never hold it.
TEST_P(SdlWindowTest, AnOverlayStandsOverThePixelsWithoutEnteringThem) {
  PresentPattern();
  const std::vector<std::uint8_t> pixels(surface_->Pixels().bits, surface_->Pixels().bits + PixelStride(640) * 480);
  // Two pixels at (600, 10): opaque white, and black at half strength.
  surface_->SetOverlay({600, 10, 2, 1, {255, 255, 255, 255, 0, 0, 0, 128}});
  const auto half = [](std::uint32_t p) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= (((p >> shift & 0xFF) * 127 + 127) / 255) << shift;
    return out;
  };
  const WindowFrame marked = sdl_->ReadBack();
  ASSERT_EQ(marked.width, 640);
  EXPECT_EQ(marked.At(600, 10), 0xFFFFFFFFu);
  EXPECT_EQ(marked.At(601, 10), half(PatternAt(601, 10)));
  EXPECT_EQ(marked.At(602, 10), PatternAt(602, 10));
  EXPECT_EQ(marked.At(600, 11), PatternAt(600, 11));
  EXPECT_EQ(surface_->presentCount(), 1u);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), surface_->Pixels().bits));
  EXPECT_FALSE(std::equal(pixels.begin(), pixels.end(), surface_->Shown().bits));

  surface_->SetOverlay({});
  const WindowFrame plain = sdl_->ReadBack();
  for (int y = 0; y < 480; y += 3) {
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(plain.At(x, y), PatternAt(x, y)) << x << "," << y;
  }
  EXPECT_EQ(plain.At(601, 10), PatternAt(601, 10));
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), surface_->Shown().bits));
}

// A present sends the texture only what changed since the one before. After each step of a run of
// small draws, on every conversion path, the window shows exactly what a whole upload of the same
// frame (the pixels with the plate over them) would.
TEST_P(SdlWindowTest, PartialPresentsShowWhatAWholeUploadWould) {
  std::vector<const PixelKernels*> paths{&PlainPixelKernels(), Ssse3PixelKernels(), Avx2PixelKernels(), Avx512PixelKernels()};
  std::erase(paths, nullptr);
  // Another picture for the draws: a character's cell, a stripe's source.
  std::vector<std::uint8_t> other(static_cast<std::size_t>(PixelStride(640)) * 480);
  for (std::size_t i = 0; i < other.size(); ++i) other[i] = static_cast<std::uint8_t>(i * 7 / 3);
  const PixelView source{other.data(), 640, 480, PixelStride(640)};
  // A plate: 4 bytes a pixel, colour premultiplied, alpha from clear to opaque across it.
  const auto plate = [](int x, int y, int w, int h) {
    Overlay o{x, y, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int i = 0; i < w * h; ++i) {
      const auto alpha = static_cast<std::uint8_t>(i % w * 255 / (w - 1));
      o.bgra[i * 4] = o.bgra[i * 4 + 1] = static_cast<std::uint8_t>(alpha / 2), o.bgra[i * 4 + 2] = 0, o.bgra[i * 4 + 3] = alpha;
    }
    return o;
  };
  const auto pushReset = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    Push(e);
    PumpPending();
  };
  struct Step {
    const char* what;
    std::function<void()> draw;
  };
  const std::vector<Step> steps{
      {"a character", [&] { surface_->Blit(100, 380, 24, 24, source, 300, 200); }},
      {"the next one, odd-sized", [&] { surface_->Blit(124, 380, 13, 25, source, 7, 11); }},
      {"one at the picture's edge", [&] { surface_->Blit(630, 470, 24, 24, source, 0, 0); }},
      {"a highlight", [&] { surface_->InvertRect(90, 200, 301, 31); }},
      {"the plate coming", [&] { surface_->SetOverlay(plate(520, 10, 101, 33)); }},
      {"a character under the plate", [&] { surface_->Blit(530, 20, 24, 24, source, 50, 50); }},
      {"the plate moving", [&] { surface_->SetOverlay(plate(500, 30, 77, 21)); }},
      {"a stripe's columns", [&] {
         for (int y = 40; y < 120; ++y) surface_->BlitColumns(source, y, y % 5, 5, 639);
       }},
      {"the plate going", [&] { surface_->SetOverlay({}); }},
      {"the window exposed", [&] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); PumpPending(); }},
      {"render targets lost", [&] { pushReset(SDL_RENDER_TARGETS_RESET); }},
      {"the device lost", [&] { pushReset(SDL_RENDER_DEVICE_RESET); }},
      {"the plate over a lost device's picture", [&] { surface_->SetOverlay(plate(0, 0, 40, 40)); }},
  };
  for (const PixelKernels* path : paths) {
    sdl_->SetPixelKernels(*path);
    surface_->SetOverlay({});
    PresentPattern();
    for (const Step& step : steps) {
      step.draw();
      surface_->Present();
      const WindowFrame frame = sdl_->ReadBack();
      ASSERT_EQ(frame.width, 640) << path->name << ", " << step.what;
      ASSERT_EQ(frame.height, 480);
      const PixelView shown = surface_->Shown();
      for (int y = 0; y < 480; ++y) {
        const std::uint8_t* row = shown.bits + static_cast<std::size_t>(479 - y) * shown.stride;
        for (int x = 0; x < 640; ++x) {
          const std::uint32_t want = 0xFF000000u | std::uint32_t{row[3 * x + 2]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
          ASSERT_EQ(frame.At(x, y), want) << path->name << ", after " << step.what << ", at " << x << "," << y;
        }
      }
    }
  }
}

// A window of twice the size shows every picture pixel as a sharp 2x2 block, and clicks anywhere
// in it come back in 640x480 coordinates.
TEST_P(SdlWindowTest, ResizedWindowScalesPictureAndClicks) {
  SDL_SetWindowSize(sdl_->sdlWindow(), 1280, 960);
  ASSERT_TRUE(WaitFor([&] { return WindowSize() == std::make_pair(1280, 960); }));
  Settle();
  PresentPattern();
  const WindowFrame frame = ShownFrame(1280, 960, 2 * 320, 2 * 240, 320, 240);
  ASSERT_EQ(frame.width, 1280);
  ASSERT_EQ(frame.height, 960);
  for (int y = 0; y < 480; y += 13) {
    for (int x = 0; x < 640; x += 11) {
      ASSERT_EQ(frame.At(2 * x, 2 * y), PatternAt(x, y)) << x << "," << y;
      ASSERT_EQ(frame.At(2 * x + 1, 2 * y + 1), PatternAt(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(ClickAt(0, 0), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(ClickAt(1000, 500), (std::vector<std::pair<int, int>>{{500, 250}, {500, 250}}));
  EXPECT_EQ(ClickAt(1279, 959), (std::vector<std::pair<int, int>>{{639, 479}, {639, 479}}));
  EXPECT_EQ(surface_->CursorPos(), std::make_pair(639, 479));
}

// A laptop-sized window: Auto fills its height, smoothed, with bars at the sides, and clicks land
// on the picture pixel they show; Integer, set while the window is open, goes back to 1x at once.
TEST_P(SdlWindowTest, FitScalingFillsA1366x768WindowSmoothlyAndMapsClicks) {
  SDL_SetWindowSize(sdl_->sdlWindow(), 1366, 768);
  ASSERT_TRUE(WaitFor([&] { return WindowSize() == std::make_pair(1366, 768); }));
  Settle();
  // Left half red, right half blue: the seam shows whether the picture was smoothed.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(PixelStride(640)) * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) bits[static_cast<std::size_t>(y) * PixelStride(640) + x * 3 + (x < 320 ? 2 : 0)] = 0xFF;
  }
  surface_->Blit(0, 0, 640, 480, {bits.data(), 640, 480, PixelStride(640)}, 0, 0);
  surface_->Present();
  const Letterbox box = Letterbox::For(1366, 768, ScalingMode::Auto);
  ASSERT_EQ(box.w, 1024);
  WindowFrame frame;
  ASSERT_TRUE(WaitFor([&] {
    frame = sdl_->ReadBack();
    return frame.width == 1366 && frame.height == 768 && (frame.At(box.x + 5, 384) & 0xFFFFFF) == 0xFF0000u;
  }));
  EXPECT_EQ(frame.At(box.x - 1, 384) & 0xFFFFFF, 0u);                // bar
  EXPECT_EQ(frame.At(box.x + box.w - 5, 767) & 0xFFFFFF, 0x0000FFu);  // the far corner is picture
  EXPECT_EQ(frame.At(box.x + box.w, 384) & 0xFFFFFF, 0u);
  const std::uint32_t seam = frame.At(box.x + 512, 384) & 0xFFFFFF;
  EXPECT_NE(seam & 0xFF0000, 0u) << std::hex << seam;  // red and blue mixed at the seam
  EXPECT_NE(seam & 0x0000FF, 0u) << std::hex << seam;
  EXPECT_EQ(ClickAt(box.x + 160, 80), (std::vector<std::pair<int, int>>{{100, 50}, {100, 50}}));
  EXPECT_EQ(ClickAt(box.x + box.w - 1, 767), (std::vector<std::pair<int, int>>{{639, 479}, {639, 479}}));

  surface_->SetScaling(ScalingMode::Integer);
  EXPECT_EQ(surface_->scaling(), ScalingMode::Integer);
  frame = sdl_->ReadBack();
  ASSERT_EQ(frame.width, 1366);
  EXPECT_EQ(frame.At(362, 384) & 0xFFFFFF, 0u);
  EXPECT_EQ(frame.At(363, 384) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame.At(363 + 319, 384) & 0xFFFFFF, 0xFF0000u);  // sharp: the seam falls between two pixels
  EXPECT_EQ(frame.At(363 + 320, 384) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(ClickAt(363 + 100, 144 + 50), (std::vector<std::pair<int, int>>{{100, 50}, {100, 50}}));
}

// Full screen fills the desktop with the picture centred between black bars; a click on the
// picture lands on its own pixel, and leaving full screen gives the 640x480 window back.
TEST_P(SdlWindowTest, FullScreenLetterboxesPictureAndClicks) {
  surface_->SetScaling(ScalingMode::Integer);
  ASSERT_TRUE(surface_->SetFullScreen(true));
  EXPECT_TRUE(surface_->IsFullScreen());
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  if (!WaitFor([&] { return WindowSize() == std::make_pair(desktop.w, desktop.h); })) {
    GTEST_SKIP() << "this window system kept the window at " << WindowSize().first << "x" << WindowSize().second;
  }
  Settle();
  const Letterbox box = Letterbox::For(desktop.w, desktop.h, ScalingMode::Integer);
  PresentPattern();
  const int scale = box.w / 640;
  const WindowFrame frame = ShownFrame(desktop.w, desktop.h, box.x + 100 * scale, box.y + 50 * scale, 100, 50);
  ASSERT_EQ(frame.width, desktop.w);
  if (box.x > 0) {
    EXPECT_EQ(frame.At(box.x - 1, desktop.h / 2) & 0xFFFFFF, 0u);
  }
  if (box.y > 0) {
    EXPECT_EQ(frame.At(desktop.w / 2, box.y - 1) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(frame.At(box.x + 100 * scale, box.y + 50 * scale), PatternAt(100, 50));

  EXPECT_EQ(ClickAt(box.x + 100 * scale, box.y + 50 * scale), (std::vector<std::pair<int, int>>{{100, 50}, {100, 50}}));
  EXPECT_EQ(ClickAt(box.x + box.w - 1, box.y + box.h - 1), (std::vector<std::pair<int, int>>{{639, 479}, {639, 479}}));

  ASSERT_TRUE(surface_->SetFullScreen(false));
  EXPECT_FALSE(surface_->IsFullScreen());
  EXPECT_TRUE(WaitFor([&] { return WindowSize() == std::make_pair(640, 480); })) << WindowSize().first << "x" << WindowSize().second;
}

// Without a window manager nobody grants full screen: the window is made desktop-sized by hand,
// the picture fills it at the largest whole scale and clicks land on their own pixels.
TEST_P(SdlWindowTest, BareServerFullScreenFillsTheScreenAndMapsClicks) {
  if (GetParam() == "dummy") GTEST_SKIP() << "the dummy video driver has no screen to fill";
  surface_->SetScaling(ScalingMode::Integer);
  ASSERT_TRUE(surface_->SetFullScreen(true));
  EXPECT_TRUE(surface_->IsFullScreen());
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  const Letterbox box = Letterbox::For(desktop.w, desktop.h, ScalingMode::Integer);
  const int scale = box.w / 640;
  PresentPattern();
  // The X server's own idea of the window, not SDL's: what is drawn reaches the screen's far corner.
  const WindowFrame frame = ShownFrame(desktop.w, desktop.h, box.x + 600 * scale, box.y + 450 * scale, 600, 450);
  ASSERT_EQ(frame.width, desktop.w);
  EXPECT_EQ(frame.At(box.x + 600 * scale, box.y + 450 * scale), PatternAt(600, 450));
  EXPECT_EQ(ClickAt(box.x + 600 * scale, box.y + 450 * scale), (std::vector<std::pair<int, int>>{{600, 450}, {600, 450}}));
  int x = 0, y = 0;
  SDL_GetWindowPosition(sdl_->sdlWindow(), &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));

  ASSERT_TRUE(surface_->SetFullScreen(false));
  EXPECT_FALSE(surface_->IsFullScreen());
  EXPECT_TRUE(WaitFor([&] { return WindowSize() == std::make_pair(640, 480); })) << WindowSize().first << "x" << WindowSize().second;
}

// A window manager frames the window when it first shows it; the window still ends up where it
// was asked to be (frame left out) and reports that place, so a window the player leaves alone
// keeps its stored place run after run; a move reports the new place.
TEST_P(SdlWindowTest, FramedWindowKeepsTheStoredPlace) {
  surface_.reset();
  surface_ = backend_->CreateWindowSurface();
  sdl_ = static_cast<SdlWindowSurface*>(surface_.get());
  surface_->SetInputTarget(target_.get());
  surface_->Move(40, 30);
  EXPECT_EQ(surface_->Position(), std::make_pair(40, 30));
  surface_->Show(true);
  const auto actual = [&] {
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl_->sdlWindow(), &x, &y);
    return std::make_pair(x, y);
  };
  // The window manager takes its time; once the window has settled it is where it was put.
  Pump(1000);
  EXPECT_TRUE(WaitFor([&] { return actual() == std::make_pair(40, 30); })) << actual().first << "," << actual().second;
  EXPECT_EQ(surface_->Position(), std::make_pair(40, 30));
  // (A move message may still carry the manager's first placement; the place is read anew.)

  SDL_SetWindowPosition(sdl_->sdlWindow(), 200, 150);  // the player drags it
  EXPECT_TRUE(WaitFor([&] { return surface_->Position() == std::make_pair(200, 150); }))
      << surface_->Position().first << "," << surface_->Position().second;
}

TEST_P(SdlWindowTest, MouseButtonsAndMotionBecomeMouseMessages) {
  PushMotion(10, 20);
  PushButton(SDL_BUTTON_LEFT, true, 11, 21);
  PushMotion(30, 40);
  PushButton(SDL_BUTTON_LEFT, false, 30, 40);
  PushButton(SDL_BUTTON_RIGHT, true, 50, 60);
  PushButton(SDL_BUTTON_RIGHT, false, 50, 60);
  PumpPending();
  const std::uint32_t want[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
  ASSERT_EQ(target_->got.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(target_->got[i].msg, want[i]) << i;
  EXPECT_EQ(target_->got[2].wParam & MK_LBUTTON, MK_LBUTTON);  // moved with the button held
  EXPECT_EQ(target_->got[2].lParam, MakeLParam(30, 40));
  EXPECT_EQ(target_->got[5].lParam, MakeLParam(50, 60));
  EXPECT_EQ(surface_->CursorPos(), std::make_pair(50, 60));
}

TEST_P(SdlWindowTest, KeysArriveAsVirtualKeysAndCharacters) {
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
  PushKey(SDLK_q, SDL_SCANCODE_Q, true);
  PushText("q");
  PushKey(SDLK_q, SDL_SCANCODE_Q, false);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
  PushKey(SDLK_TAB, SDL_SCANCODE_TAB, true);
  PumpPending();
  const std::vector<Message> downs = target_->Of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 4u);
  EXPECT_EQ(downs[0].wParam, WPARAM(VK_RETURN));
  EXPECT_EQ(downs[1].wParam, WPARAM('Q'));
  EXPECT_EQ(downs[2].wParam, WPARAM(VK_ESCAPE));
  EXPECT_EQ(downs[3].wParam, WPARAM(VK_TAB));
  EXPECT_EQ(target_->Of(WM_KEYUP).size(), 2u);
  std::string chars;
  for (const Message& m : target_->Of(WM_CHAR)) chars += static_cast<char>(m.wParam);
  EXPECT_EQ(chars, "\rq\x1b\t");
}

// Control is seen as held between its press and release, Alt+Enter is a system key that makes no
// character, and losing the focus lets go of everything.
TEST_P(SdlWindowTest, KeyStateAltEnterAndFocus) {
  PushKey(SDLK_LCTRL, SDL_SCANCODE_LCTRL, true);
  PumpPending();
  EXPECT_TRUE(surface_->IsKeyDown(VK_CONTROL));
  PushKey(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false);
  PumpPending();
  EXPECT_FALSE(surface_->IsKeyDown(VK_CONTROL));

  target_->got.clear();
  PushKey(SDLK_LALT, SDL_SCANCODE_LALT, true);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
  PushKey(SDLK_LALT, SDL_SCANCODE_LALT, false);
  PumpPending();
  const std::vector<Message> sys = target_->Of(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam, WPARAM(VK_MENU));
  EXPECT_EQ(sys[1].wParam, WPARAM(VK_RETURN));
  EXPECT_NE(sys[1].lParam & (LPARAM{1} << 29), 0);
  EXPECT_TRUE(target_->Of(WM_KEYDOWN).empty());
  EXPECT_TRUE(target_->Of(WM_CHAR).empty());

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushKey(SDLK_RCTRL, SDL_SCANCODE_RCTRL, true);
  PumpPending();
  EXPECT_TRUE(surface_->IsActive());
  EXPECT_TRUE(surface_->IsKeyDown(VK_CONTROL));
  target_->got.clear();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PumpPending();
  const std::vector<Message> activations = target_->Of(WM_ACTIVATEAPP);
  ASSERT_EQ(activations.size(), 2u);  // a repeated loss is no change
  EXPECT_EQ(activations[0].wParam, 0u);
  EXPECT_EQ(activations[1].wParam, 1u);
  EXPECT_TRUE(surface_->IsActive());
  EXPECT_FALSE(surface_->IsKeyDown(VK_CONTROL));
}

TEST_P(SdlWindowTest, CloseButtonAndMovesBecomeMessages) {
  PushWindowEvent(SDL_WINDOWEVENT_MOVED, 120, 80);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  PumpPending();
  ASSERT_EQ(target_->Of(WM_MOVE).size(), 1u);
  EXPECT_EQ(target_->Of(WM_MOVE)[0].lParam, MakeLParam(120, 80));
  EXPECT_EQ(target_->Of(WM_CLOSE).size(), 1u);

  surface_->Move(200, 150);
  EXPECT_TRUE(WaitFor([&] { return surface_->Position() == std::make_pair(200, 150); }));
}

// A box is drawn over the window's picture with the display font and takes the keyboard and the
// mouse while it is up; the game sees none of that input, and gets its picture back afterwards.
TEST_P(SdlWindowTest, BoxesAreDrawnInTheWindowAndAnswerKeysAndClicks) {
  std::unique_ptr<TextRenderer> font = TextRenderer::Create("");
  if (!font) GTEST_SKIP() << "no Japanese font installed";
  PresentPattern();
  Dialog dialog(MessageBoxContent("\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9", "Orvex", MB_OKCANCEL));  // 終了しますか
  const TextRect cancel = dialog.ButtonRect(1);
  // A user event comes to the dialog's loop as another event: the frame is read while the box is up.
  const Uint32 look = SDL_RegisterEvents(1);
  WindowFrame shown;
  SDL_Event e{};
  e.type = look;
  Push(e);
  const std::optional<int> answer = sdl_->RunDialog(dialog, *font, [&](const SDL_Event& other) {
    if (other.type != look) return;
    shown = sdl_->ReadBack();
    PushMotion((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    PushButton(SDL_BUTTON_LEFT, true, (cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    PushButton(SDL_BUTTON_LEFT, false, (cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
  });
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_EQ(shown.width, 640);
  EXPECT_EQ(shown.At(5, 5), (PatternAt(5, 5) >> 1 & 0x7F7F7F) | 0xFF000000u);  // dimmed behind the box
  EXPECT_EQ(shown.At(dialog.frame().left, 240) & 0xFFFFFF, 0xFFFFFFu);            // its white border
  EXPECT_EQ(shown.At(dialog.ButtonRect(0).left + 3, dialog.ButtonRect(0).top + 3) & 0xFFFFFF, 0xFFFFFFu);
  // Afterwards the window shows the picture as it was, and the game saw no input.
  const WindowFrame after = sdl_->ReadBack();
  EXPECT_EQ(after.At(320, 240), PatternAt(320, 240));
  EXPECT_EQ(after.At(dialog.frame().left, 240), PatternAt(dialog.frame().left, 240));
  PumpPending();
  EXPECT_TRUE(target_->Of(WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(target_->Of(WM_MOUSEMOVE).empty());

  // The backend's message boxes are these dialogs: keys waiting in the queue answer them.
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(backend_->boxes().Show("?", "Orvex", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  PushKey(SDLK_n, SDL_SCANCODE_N, true);
  EXPECT_EQ(backend_->boxes().Show("?", "Orvex", MB_YESNO), IDNO);
  // A dialog's rows come back as the keys left them.
  DialogContent rows{"", "x", {{"OK", IDOK}}, 0, IDOK, {{"a", {"1", "2", "3"}, 0}}};
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(backend_->boxes().ShowDialog(rows), IDOK);
  EXPECT_EQ(rows.rows[0].chosen, 2);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
  PumpPending();
  EXPECT_TRUE(target_->Of(WM_KEYDOWN).empty());
  EXPECT_FALSE(surface_->IsKeyDown(VK_RETURN));
}

// F12 in a box hands what the window shows, box and all, to the screenshot handler and leaves
// the box up; without a handler the key is the box's, as any other.
TEST_P(SdlWindowTest, F12InABoxHandsOverThePictureWithTheBox) {
  std::unique_ptr<TextRenderer> font = TextRenderer::Create("");
  if (!font) GTEST_SKIP() << "no Japanese font installed";
  PresentPattern();
  Dialog dialog(MessageBoxContent("?", "Orvex", MB_OKCANCEL));
  std::vector<std::vector<std::uint8_t>> shots;
  surface_->SetBoxScreenshotHandler([&](const PixelView& p) {
    shots.emplace_back(p.bits, p.bits + static_cast<std::size_t>(p.stride) * p.height);
  });
  PushKey(SDLK_F12, SDL_SCANCODE_F12, true);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(sdl_->RunDialog(dialog, *font, nullptr), IDCANCEL);
  ASSERT_EQ(shots.size(), 1u);
  ASSERT_EQ(shots[0].size(), static_cast<std::size_t>(PixelStride(640)) * 480);
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = shots[0].data() + static_cast<std::size_t>(479 - y) * PixelStride(640) + x * 3;
    return 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  };
  EXPECT_EQ(at(5, 5), (PatternAt(5, 5) >> 1 & 0x7F7F7F) | 0xFF000000u);  // dimmed behind the box
  EXPECT_EQ(at(dialog.frame().left, 240), 0xFFFFFFFFu);                  // its white border

  surface_->SetBoxScreenshotHandler(nullptr);
  PushKey(SDLK_F12, SDL_SCANCODE_F12, true);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(sdl_->RunDialog(dialog, *font, nullptr), IDCANCEL);
  EXPECT_EQ(shots.size(), 1u);
}

// A second copy of the program knocks from its own thread; the window comes back on the UI thread.
TEST_P(SdlWindowTest, BringToFrontFromAnotherThreadRestoresTheWindow) {
  if (GetParam() == "dummy") GTEST_SKIP() << "the dummy video driver never minimises";
  surface_->Minimize();
  if (!WaitFor([&] { return (SDL_GetWindowFlags(sdl_->sdlWindow()) & SDL_WINDOW_MINIMIZED) != 0; })) {
    GTEST_SKIP() << "this window system does not minimise windows";
  }
  Pump(300);  // the window manager finishes hiding it; a knock comes long after that
  std::thread knock([&] { backend_->BringToFront(); });
  knock.join();
  ASSERT_TRUE(WaitFor([&] { return (SDL_GetWindowFlags(sdl_->sdlWindow()) & SDL_WINDOW_MINIMIZED) == 0; }));
  EXPECT_NE(SDL_GetWindowFlags(sdl_->sdlWindow()) & SDL_WINDOW_SHOWN, 0u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlWindowTest, ::testing::Values("dummy", "x11"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace platform
