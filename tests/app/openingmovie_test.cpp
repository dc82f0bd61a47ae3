// The opening movie between the logo and the title, played by the whole program on the null
// backend with both players: its pictures at their times, its end or a click leading to the
// title, files that cannot be played, absolute movie paths and closing while it plays.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/engineapp.h"
#include "common/log.h"
#include "display/dib.h"
#include "display/imagefiles.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "platform/null/nullwindowsurface.h"
#include "scenario/gameflow.h"
#include "scenario/scenarioprocessor.h"
#include "sound/soundmanager.h"
#include "support/appgame.h"
#include "support/testmovies.h"

namespace {

using testing_support::BarX;
using testing_support::Brightness;

constexpr int kGrey = 128;  // the movie's background, told apart from the black and white pictures

constexpr const char* kLogSetting = "[Debug]\r\nDebugLog2File=trace.txt\r\n";

// A present of the window: what phase the program was in and the brightness at two points.
struct Shown {
  int phase;
  std::int64_t micros;
  int corner;  // (630, 470): the movie's background, never under its bar
  int middle;  // (320, 240)
  int bar15;   // the bar's place in picture 15
};

class OpeningMovieTest : public ::testing::TestWithParam<int> {
 protected:
  ~OpeningMovieTest() override {
    Close();
    game.reset();
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }

  // A game whose opening movie is `movie` (as OpeningMovie names it), played by the player of
  // the test's parameter, with a 60-picture grey movie with a moving bar at graphics/open.mpg.
  void Start(const std::string& movie, const std::function<void(testing_support::TempFolder&)>& prepare = {}) {
    CLogPane::Instance().SetEcho(false);
    CLogPane::Instance().Clear();
    const std::string cfg = "[Graphics]\r\nDir=graphics\r\nOpeningMovie=" + movie +
                            "\r\nUseActiveMovie=" + std::to_string(GetParam()) + "\r\n[Sound]\r\nCDPlay=0\r\n" + kLogSetting;
    game = std::make_unique<testing_support::AppGame>(cfg);
    WriteSolid("graphics/black.ogf", 0);
    WriteSolid("graphics/white.ogf", 255);
    platform::MovieRecipe recipe = testing_support::BarMovie(60);
    recipe.paint = [](int index, std::uint8_t* bgr, int stride) {
      for (int y = 0; y < 480; ++y) {
        std::uint8_t* row = bgr + static_cast<std::ptrdiff_t>(y) * stride;
        std::memset(row, kGrey, static_cast<std::size_t>(stride));
        for (int x = BarX(index); x < BarX(index) + 16 && x < 640; ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = 255;
      }
    };
    testing_support::WriteTestMovie(game->folder.native() + "/graphics/open.mpg", recipe);
    if (prepare) prepare(game->folder);
    ASSERT_TRUE(game->app->InitInstance());
    surface().SetPresentHook([this] {
      const platform::PixelView view = surface().Pixels();
      shown.push_back({processor().phase(), clock().NowMicros(), Brightness(view, 630, 470), Brightness(view, 320, 240),
                       Brightness(view, BarX(15) + 8, 240)});
    });
    RunUntil([this] { return processor().phase() != SP_PHASE_LOGO && processor().phase() != SP_PHASE_INIT; });
  }
  // Ends the program as a player would, so that it saves and lets go of its windows in order.
  void Close() {
    if (!game || !game->app->processor() || queue().QuitPosted()) return;
    queue().Post(&processor(), platform::WM_CLOSE);
    RunUntil([this] { return queue().QuitPosted(); });
  }
  void WriteSolid(const std::string& relative, std::uint8_t value) {
    CDib dib;
    ASSERT_EQ(dib.Create(640, 480, 24), 0);
    std::memset(dib.pixels(), value, dib.pixelSize());
    game->folder.Write(relative, "");
    ASSERT_EQ(WritePictureFile(dib, platform::EnginePath(game->folder.native() + "/" + relative), PictureFileFormat::Ogf), 0);
  }

  CScenarioProcessor& processor() { return *game->app->processor(); }
  CVideoController& display() { return *game->app->display(); }
  CSoundManager& sound() { return *game->app->soundManager(); }
  platform::NullWindowSurface& surface() { return static_cast<platform::NullWindowSurface&>(display().surface()); }
  platform::Clock& clock() { return game->backend.clock(); }
  platform::MessageQueue& queue() { return game->backend.queue(); }
  bool RunUntil(const std::function<bool()>& done, std::int64_t micros = 60000000) { return queue().RunUntil(done, micros); }
  bool MoviePlays() { return GetParam() == 1 ? display().moviePlaying() : sound().movieDevice() != 0; }
  // The debug log file of the run (UTF-8).
  std::string Log() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(game->folder.native()))
      if (entry.path().extension() == ".log") text += game->folder.Read(entry.path().filename().string());
    return text;
  }
  void Click(int x, int y) {
    queue().Post(&display(), platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(x, y));
    queue().Post(&display(), platform::WM_LBUTTONUP, 0, platform::MakeLParam(x, y));
  }
  // The movie's pictures (its grey background in the corner) shown since `from`.
  int MoviePictures(std::size_t from = 0) const {
    int n = 0;
    for (std::size_t i = from; i < shown.size(); ++i) n += shown[i].corner == kGrey || std::abs(shown[i].corner - kGrey) < 8;
    return n;
  }
  // The last present made while the movie's phase lasted.
  const Shown* LastInMoviePhase() const {
    const Shown* last = nullptr;
    for (const Shown& s : shown)
      if (s.phase == SP_PHASE_OPENING_MOVIE) last = &s;
    return last;
  }

  std::unique_ptr<testing_support::AppGame> game;
  std::vector<Shown> shown;
};

TEST_P(OpeningMovieTest, PicturesAtTheirTimesThenWhiteUntilTheTitle) {
  Start("open.mpg");
  ASSERT_EQ(processor().phase(), SP_PHASE_OPENING_MOVIE) << Log();
  EXPECT_TRUE(MoviePlays());
  const std::int64_t start = clock().NowMicros();
  RunUntil([&] { return clock().NowMicros() >= start + 510000; });
  // Picture 15 (due at 500 ms) is on the screen: its bar, and the grey behind it.
  const platform::PixelView view = surface().Pixels();
  EXPECT_GT(Brightness(view, BarX(15) + 8, 240), 200);
  EXPECT_NEAR(Brightness(view, BarX(10) + 8, 240), kGrey, 12);
  RunUntil([&] { return clock().NowMicros() >= start + 1210000; });
  EXPECT_GT(Brightness(surface().Pixels(), BarX(36) + 8, 240), 200);
  EXPECT_NEAR(Brightness(surface().Pixels(), BarX(15) + 8, 240), kGrey, 12);

  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  EXPECT_GE(clock().NowMicros() - start, 1990000) << "the movie played to its end";
  EXPECT_FALSE(MoviePlays());
  EXPECT_GE(MoviePictures(), 55);
  // Its end left the white picture on the screen until the title's transition began.
  const Shown* last = LastInMoviePhase();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->corner, 255);
  EXPECT_EQ(last->middle, 255);
  EXPECT_TRUE(display().movieBackground());
  // One end, one title: the phase stays.
  RunUntil([] { return false; }, 3000000);
  EXPECT_EQ(processor().phase(), SP_PHASE_TITLE);
}

TEST_P(OpeningMovieTest, AClickOnTheMovieOrBesideItSkipsToTheTitleOnBlack) {
  for (auto [x, y] : {std::pair{320, 240}, std::pair{1, 478}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    Close();
    shown.clear();
    Start("open.mpg");
    ASSERT_EQ(processor().phase(), SP_PHASE_OPENING_MOVIE);
    const std::int64_t start = clock().NowMicros();
    RunUntil([&] { return clock().NowMicros() >= start + 300000; });
    Click(x, y);
    ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
    EXPECT_LT(clock().NowMicros() - start, 1000000) << "skipped, not played to its end";
    EXPECT_FALSE(MoviePlays());
    const std::size_t after = shown.size();
    RunUntil([] { return false; }, 3000000);
    EXPECT_EQ(MoviePictures(after), 0) << "no picture of the movie after the skip";
    if (GetParam() == 1) {
      // The window's own player shows the black picture as the movie goes.
      const Shown* last = LastInMoviePhase();
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->corner, 0);
      EXPECT_EQ(last->middle, 0);
    }
    EXPECT_FALSE(display().movieBackground());
  }
}

TEST_P(OpeningMovieTest, AMovieThatCannotBePlayedGoesToTheTitleAtOnce) {
  struct Case {
    const char* name;
    const char* player1Log;  // the window's player says why
    const char* player0Log;  // the media device's log line
    bool box;                // the media device opens it but cannot play it
  };
  const Case cases[] = {
      {"missing.mpg", "no such file", "MCIError:指定されたファイルが見つかりません。", false},
      {"text.mpg", "cannot open it", "MCIError:ファイルの形式が正しくないか、壊れています。", false},
      {"mislabelled.avi", "no picture decodes", "MCIコントロールエラー(833)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close();
    shown.clear();
    Start(c.name, [](testing_support::TempFolder& folder) {
      folder.Write("graphics/text.mpg", "not a movie, only words");
      // MS Video-1 pictures in a file that says they are Cinepak: it opens, nothing decodes.
      platform::MovieRecipe recipe = testing_support::BarMovie(5);
      recipe.videoCodec = "msvideo1";
      recipe.audioCodec.clear();
      recipe.width = 64;
      recipe.height = 48;
      recipe.paint = [](int, std::uint8_t* bgr, int stride) { std::memset(bgr, 90, static_cast<std::size_t>(stride) * 48); };
      testing_support::WriteTestMovie(folder.native() + "/mislabelled.avi", recipe);
      std::ifstream in(folder.native() + "/mislabelled.avi", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::size_t at = bytes.find("MSVC"); at != std::string::npos; at = bytes.find("MSVC")) bytes.replace(at, 4, "cvid");
      folder.Write("graphics/mislabelled.avi", bytes);
    });
    EXPECT_EQ(processor().phase(), SP_PHASE_TITLE) << "no wait for a click or a movie";
    EXPECT_EQ(MoviePictures(), 0);
    EXPECT_NE(Log().find(GetParam() == 1 ? c.player1Log : c.player0Log), std::string::npos) << Log();
    const std::size_t boxes = game->backend.recordedBoxes().shown().size();
    EXPECT_EQ(boxes, GetParam() == 0 && c.box ? 1u : 0u);
  }
}

TEST_P(OpeningMovieTest, AbsoluteMoviePathsAreUsedAsTheyStand) {
  for (const char* name : {"C:\\MOVIE\\OP.MPG", "\\\\SERVER\\SHARE\\OP.MPG"}) {
    Close();
    Start(name);
    EXPECT_EQ(processor().phase(), SP_PHASE_TITLE);
    const std::string log = Log();
    EXPECT_NE(log.find(GetParam() == 1 ? std::string("ムービー[") + name + "]" : std::string("VideoPlay:") + name + "  Type:"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(std::string("graphics\\") + name), std::string::npos);
  }
  // A path from the root of this system: the movie outside the graphics folder plays.
  std::string root;
  Close();
  Start("", [&](testing_support::TempFolder& folder) {
    root = folder.engine() + "movies\\op.mpg";
    folder.Write("movies/op.mpg", folder.Read("graphics/open.mpg"));
    folder.Write("Orvex.cfg", "[Graphics]\r\nDir=graphics\r\nOpeningMovie=" + root + "\r\nUseActiveMovie=" +
                                  std::to_string(GetParam()) + "\r\n" + kLogSetting);
  });
  EXPECT_EQ(processor().phase(), SP_PHASE_OPENING_MOVIE) << Log();
  EXPECT_TRUE(MoviePlays());
}

TEST_P(OpeningMovieTest, TheProcessorsCloseDuringTheMovieEndsTheProgramOnceItHasStopped) {
  Start("open.mpg");
  ASSERT_EQ(processor().phase(), SP_PHASE_OPENING_MOVIE);
  RunUntil([&] { return MoviePictures() >= 10; });
  // The Cancel key asks the processor to close.
  queue().Post(&display(), platform::WM_KEYDOWN, static_cast<platform::WPARAM>(platform::VK_CANCEL), 0);
  bool stoppedFirst = false;
  ASSERT_TRUE(RunUntil([&] {
    if (queue().QuitPosted()) return true;
    stoppedFirst = !MoviePlays();
    return false;
  }));
  EXPECT_TRUE(stoppedFirst);
  EXPECT_FALSE(MoviePlays());
  EXPECT_EQ(processor().phase(), SP_PHASE_EXIT);
  EXPECT_LT(MoviePictures(), 40) << "the program did not wait for the movie's end";
}

TEST_P(OpeningMovieTest, TheWindowsOwnCloseAsksAndItsDestructionStopsTheMovie) {
  Start("open.mpg");
  RunUntil([&] { return MoviePictures() >= 10; });
  game->backend.recordedBoxes().QueueAnswer(platform::IDCANCEL);
  queue().Post(&display(), platform::WM_CLOSE);
  RunUntil([] { return false; }, 100000);
  EXPECT_EQ(game->backend.recordedBoxes().shown().size(), 1u);
  EXPECT_TRUE(MoviePlays()) << "Cancel keeps it playing";
  game->backend.recordedBoxes().QueueAnswer(platform::IDOK);
  queue().Post(&display(), platform::WM_CLOSE);
  ASSERT_TRUE(RunUntil([&] { return queue().QuitPosted(); }));
  EXPECT_EQ(game->backend.recordedBoxes().shown().size(), 2u);
  if (GetParam() == 1) {
    EXPECT_FALSE(MoviePlays());
  }
  EXPECT_LT(MoviePictures(), 40);
}

INSTANTIATE_TEST_SUITE_P(Players, OpeningMovieTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("DisplayPlayer") : std::string("MediaDevice");
                         });

}  // namespace
