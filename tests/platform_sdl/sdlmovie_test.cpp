// Movies in a real window (Xvfb) with their sound on SDL's disk audio driver: pictures through the
// YUV texture, sound mixed over silence, one completion, a stop from the UI thread.
#include "platform/sdl/sdlmovie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "platform/movie/movieplayback.h"
#include "platform/sdl/sdlbackend.h"
#include "platform/sdl/sdlwindowsurface.h"
#include "platform_sdl/sdltestsupport.h"
#include "support/testgame.h"
#include "support/testmovies.h"

namespace platform {
namespace {

using testing_support::BarMovie;
using testing_support::BarX;

class SdlMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!orvex_test::UseRealXServer(&why)) GTEST_SKIP() << "no X server for the real-window tests: " << why;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    sound_ = folder.native() + "/out.raw";
    setenv("SDL_DISKAUDIOFILE", sound_.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    backend_ = std::make_unique<SdlBackend>();
    surface_ = backend_->CreateWindowSurface();
    sdl_ = static_cast<SdlWindowSurface*>(surface_.get());
    ASSERT_NE(sdl_->sdlWindow(), nullptr);
    surface_->Show(true);
    player_ = backend_->CreateMoviePlayer(*surface_);
  }
  void TearDown() override {
    player_.reset();
    surface_.reset();
    backend_.reset();
  }
  bool Pump(const std::function<bool()>& done, std::int64_t micros) { return backend_->queue().RunUntil(done, micros); }
  // The loudest sample the disk driver wrote.
  int Loudest() {
    std::ifstream in(sound_, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
      loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | raw[i + 1] << 8)));
    return loudest;
  }

  testing_support::TempFolder folder;
  std::string sound_;
  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<WindowSurface> surface_;
  SdlWindowSurface* sdl_ = nullptr;
  std::unique_ptr<MoviePlayer> player_;
  int ended_ = 0;
};

TEST_F(SdlMovieTest, PlaysPicturesAndSoundInTheWindowAndEndsOnce) {
  testing_support::WriteTestMovie(folder.native() + "/bars.mpg", BarMovie(45));
  std::string why;
  ASSERT_TRUE(player_->Open(folder.engine() + "bars.mpg", &why)) << why;
  const std::int64_t start = backend_->clock().NowMicros();
  ASSERT_TRUE(player_->Play([this] { ++ended_; }, &why)) << why;
  // After 600 ms about 18 of the 45 pictures have been shown, so the bar is well away from its
  // start and the movie is far from its end.
  Pump([] { return false; }, 600000);
  // Some picture of the moving bar is on the screen: one bright column, the rest black.
  const WindowFrame frame = sdl_->ReadBack();
  ASSERT_EQ(frame.width, 640);

  int bright = 0;
  // One colour channel is enough to tell the white bar from black.
  for (int x = 0; x < 640; ++x) bright += (frame.At(x, 240) & 0xFF) > 200;
  EXPECT_GE(bright, 10);
  EXPECT_LE(bright, 24);
  EXPECT_LT(frame.At(BarX(0) + 8, 240) & 0xFF, 40) << "the bar has moved on";
  ASSERT_TRUE(Pump([this] { return ended_ > 0; }, 10000000));
  // The 45 pictures last 1.5 seconds at 30 a second, and 100 ms are allowed for timing.
  EXPECT_GE(backend_->clock().NowMicros() - start, 1400000) << "1.5 seconds of movie";
  Pump([] { return false; }, 300000);
  EXPECT_EQ(ended_, 1);
  EXPECT_GT(Loudest(), 4000) << "the tone was heard";
}

TEST_F(SdlMovieTest, StopsAtAnyMomentAndTheWindowTakesThePictureBack) {
  testing_support::WriteTestMovie(folder.native() + "/bars.mpg", BarMovie(90));
  std::string why;
  ASSERT_TRUE(player_->Open(folder.engine() + "bars.mpg", &why));
  // The delays are in milliseconds: a stop before any wait, one just after the start and one with
  // several pictures shown. The movie is opened once, so each later Play also proves that a
  // stopped player can start again.
  for (int delay : {0, 5, 150}) {
    ASSERT_TRUE(player_->Play([this] { ++ended_; }, &why)) << why;
    Pump([] { return false; }, delay * 1000);
    player_->Stop();
    EXPECT_FALSE(player_->IsPlaying());
  }
  // The wait gives a late completion from any of the three plays time to arrive.
  Pump([] { return false; }, 500000);
  EXPECT_EQ(ended_, 0);
  // The window takes the engine's picture again at its next present.
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(PixelStride(640)) * 480, 128);
  surface_->Blit(0, 0, 640, 480, {grey.data(), 640, 480, PixelStride(640)}, 0, 0);
  surface_->Present();
  // Each colour byte of 128 reads back as 0x80, with full alpha on top, so nothing of the movie is
  // left at this point.
  EXPECT_EQ(sdl_->ReadBack().At(320, 240), 0xFF808080u);
}

// The SDL media driver's movie device: the sound manager's way to the same player.
TEST_F(SdlMovieTest, TheMediaDeviceOpensPlaysAndNotifiesOnce) {
  testing_support::WriteTestMovie(folder.native() + "/bars.mpg", BarMovie(20));
  folder.Write("text.mpg", "no movie");
  class Notified final : public Window {
   public:
    using Window::Window;
    LRESULT WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM) override {
      // For this message wParam holds the result code, so the list shows both how often the device
      // reported and what it said.
      if (msg == MM_MCINOTIFY) codes.push_back(wParam);
      return 0;
    }
    std::vector<WPARAM> codes;
  } window(backend_->queue());
  // The devices are declared after the window they notify and so are destroyed before it.
  std::unique_ptr<MediaDevices> devices = backend_->CreateMediaDevices({});
  MediaOpenParams params;
  params.type = MediaType::Movie;
  params.parent = &window;
  params.surface = surface_.get();
  std::uint16_t id = 0;
  // A bad file is turned down at Open, with one code for a missing file and another for a file
  // that is no movie.
  for (auto [name, error] : {std::pair{"missing.mpg", MEDIAERR_FILE_NOT_FOUND}, std::pair{"text.mpg", MEDIAERR_INVALID_FILE}}) {
    params.element = folder.engine() + name;
    EXPECT_EQ(devices->Open(params, &id), error) << name;
  }
  params.element = folder.engine() + "bars.mpg";
  ASSERT_EQ(devices->Open(params, &id), MEDIAERR_NONE);
  std::uintptr_t handle = 0;
  EXPECT_EQ(devices->MovieWindow(id, &handle), MEDIAERR_NONE);
  EXPECT_NE(handle, 0u);
  // The window passed last is the one that gets the notification.
  ASSERT_EQ(devices->Play(id, 0, std::nullopt, &window), MEDIAERR_NONE);
  ASSERT_TRUE(Pump([&] { return !window.codes.empty(); }, 10000000));
  // A second notification would arrive during this wait and make the list below too long.
  Pump([] { return false; }, 200000);
  EXPECT_EQ(window.codes, (std::vector<WPARAM>{MEDIA_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(devices->Close(id), MEDIAERR_NONE);
  EXPECT_GT(Loudest(), 4000);
}

}  // namespace
}  // namespace platform
