// The game from its title, headless on virtual time: logo, title, start, the story with its game
// menu, back to the title, and the whole game played by --autoplay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/engineapp.h"
#include "common/comforts.h"
#include "common/log.h"
#include "display/videocontroller.h"
#include "platform/null/nullbackend.h"
#include "platform/null/nulltextwindow.h"
#include "platform/null/nullwindowsurface.h"
#include "scenario/gameflowhandler.h"
#include "scenario/scenarioprocessor.h"
#include "support/titlegame.h"

namespace {

using namespace testing_support;
using platform::MakeLParam;

class TitleGame : public ::testing::Test {
 protected:
  // Relative folders of the configuration are taken from the game folder, as the program does.
  TitleGame() {
    WriteTitleGame(folder);
    std::filesystem::current_path(folder.native());
    // The reader's count of line ends outlives every story of the process, a test's too.
    CScenarioProcessor::blankLineRun = 0;
  }
  ~TitleGame() override {
    app.reset();
    std::filesystem::current_path(before);
  }

  void Start() {
    app = std::make_unique<CEngineApp>(backend, folder.engine());
    ASSERT_TRUE(app->InitInstance());
  }
  CScenarioProcessor& processor() { return *app->processor(); }
  CVideoController& display() { return *app->display(); }
  platform::MessageQueue& queue() { return backend.queue(); }
  std::int64_t NowMs() { return backend.clock().NowMicros() / 1000; }
  bool RunUntil(const std::function<bool()>& done, std::int64_t ms = 60000) { return queue().RunUntil(done, ms * 1000); }
  void Post(std::uint32_t msg, int x, int y, platform::WPARAM wParam = 0) { display().PostMessage(msg, wParam, MakeLParam(x, y)); }
  void Click(int x, int y) {
    Post(platform::WM_MOUSEMOVE, x, y);
    Post(platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    Post(platform::WM_LBUTTONUP, x, y);
    queue().PumpPending();
  }
  void RightClick() {
    Post(platform::WM_RBUTTONUP, 600, 20);
    queue().PumpPending();
  }
  Colour WindowAt(int x, int y) {
    const platform::PixelView v = display().surface().Pixels();
    const std::uint8_t* p = v.bits + static_cast<std::size_t>(v.height - 1 - y) * v.stride + 3 * x;
    return {p[0], p[1], p[2]};
  }
  std::vector<std::uint8_t> WindowPixels() {
    const platform::PixelView v = display().surface().Pixels();
    return {v.bits, v.bits + static_cast<std::size_t>(v.stride) * v.height};
  }
  std::string Log() const {
    for (const auto& e : std::filesystem::directory_iterator(folder.native())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("trace", 0) == 0) return folder.Read(name);  // UTF-8
    }
    return {};
  }

  const std::filesystem::path before = std::filesystem::current_path();
  TempFolder folder;
  platform::NullBackend backend;
  std::unique_ptr<CEngineApp> app;
};

TEST_F(TitleGame, FromTheLogoToTheStoryItsMenuAndBackToTheTitle) {
  Start();
  EXPECT_EQ(app->logWindow(), nullptr);  // the log pane shows in debug mode only
  // The logo ran inside the start-up: three cross-fades and the hold.
  EXPECT_EQ(processor().phase(), SP_PHASE_LOGO);
  EXPECT_NEAR(static_cast<double>(NowMs()), 3 * 1320 + 500, 5);
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  queue().PumpPending();
  const std::string log = Log();
  const std::size_t logo = log.find("LoadPNG後２"), title = log.find("game_title_2.ogf");
  ASSERT_NE(title, std::string::npos) << log;
  EXPECT_LT(logo, title);  // no movie here: the title follows at once
  EXPECT_EQ(WindowAt(10, 10), kTitleColour);
  EXPECT_EQ(WindowAt(190, 215), kItemNormal);
  EXPECT_EQ(display().cursorCount(), 0);

  Click(190, 215);  // start
  ASSERT_TRUE(RunUntil([&] { return display().GetVCPhase() == VC_PHASE_WAIT_CLICK; }));
  EXPECT_EQ(processor().phase(), SP_PHASE_SCENARIO);
  EXPECT_EQ(WindowAt(10, 10), kSceneColour);
  const std::vector<std::uint8_t> story = WindowPixels();
  RightClick();
  EXPECT_EQ(WindowAt(300, 420), kSceneColour);  // the message window is hidden
  RightClick();
  EXPECT_EQ(WindowAt(300, 420), (Colour{25, 50, 10}));  // the menu's dimmed panel
  RightClick();
  EXPECT_EQ(WindowPixels(), story);  // three right clicks: the story screen exactly as it was

  RightClick();
  RightClick();
  Click(110, 170);  // タイトルに戻る
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  queue().PumpPending();
  EXPECT_FALSE(processor().scriptOpen());
  EXPECT_EQ(WindowAt(10, 10), kTitleColour);
  EXPECT_EQ(WindowAt(190, 215), kItemNormal);
}

TEST_F(TitleGame, InputWhileAScreenIsBuiltChangesNothing) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  queue().PumpPending();
  Click(190, 215);
  ASSERT_TRUE(RunUntil([&] { return display().GetVCPhase() == VC_PHASE_WAIT_CLICK; }));
  RightClick();
  RightClick();
  // While the title is built again, the player clicks where start will be and presses Enter.
  auto& surface = static_cast<platform::NullWindowSurface&>(display().surface());
  int presents = 0;
  surface.SetPresentHook([&] {
    if (processor().phase() != SP_PHASE_TITLE || ++presents != 5) return;
    Post(platform::WM_MOUSEMOVE, 190, 215);
    Post(platform::WM_LBUTTONDOWN, 190, 215, platform::MK_LBUTTON);
    Post(platform::WM_LBUTTONUP, 190, 215);
    Post(platform::WM_KEYDOWN, platform::VK_RETURN, 1);
  });
  Click(110, 170);  // タイトルに戻る
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  RunUntil([] { return false; }, 2000);
  surface.SetPresentHook({});
  EXPECT_GE(presents, 5);  // the input came while the wipe ran
  EXPECT_EQ(processor().phase(), SP_PHASE_TITLE);
  EXPECT_FALSE(processor().scriptOpen());
}

// What the options overlay changes takes effect in the run at once: the music's gain, and the
// comforts' own file.
TEST_F(TitleGame, OptionsOverlayChangesReachTheMusicAndTheirFileAtOnce) {
  TempFolder config;
  const ScopedEnv configHome("XDG_CONFIG_HOME", config.native());
  Start();
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  queue().PumpPending();
  backend.recordedBoxes().QueueAnswer([](platform::DialogContent& c) {
    c.rows[0].chosen = 4;  // 40 %
    return platform::IDOK;
  });
  Post(platform::WM_KEYDOWN, 0, 0, platform::VK_F1);
  queue().PumpPending();
  EXPECT_EQ(backend.media().gain(), 40);
  PlayerComforts written;
  written.Read(config.engine() + "orvex\\comforts.ini");
  EXPECT_EQ(written.MusicVolume, 40);
  EXPECT_EQ(processor().phase(), SP_PHASE_TITLE);
}

TEST_F(TitleGame, AutoplayPlaysTheWholeGameFromItsLogo) {
  app = std::make_unique<CEngineApp>(backend, folder.engine());
  app->Autoplay(std::nullopt);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(queue().Run(), 0);
  const std::string log = Log();
  for (const char* line : {"LoadPNG後２", "game_title_2.ogf", "Label:S", "Label:PAGE2"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_LT(log.find("game_title_2.ogf"), log.find("Label:S"));
}

TEST_F(TitleGame, AnAnotherStoryChosenOnItsListsSecondPagePlaysAndEndsOnTheTitle) {
  folder.Write("Orvex.cfg", folder.Read("Orvex.cfg") + "[AnotherStory]\r\nDir=another\r\n");
  WriteAnotherStoryPictures(folder);
  const char* numbers[] = {"いち", "に", "さん", "よん", "ご", "ろく"};
  for (int i = 1; i <= 6; ++i) {
    WriteAnotherStory(folder, {"story" + std::to_string(i), 2, i, "T", "M", i, std::string(numbers[i - 1]) + "のおはなしです。"});
  }
  Start();
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
  queue().PumpPending();
  Click(190, 315);  // another stories
  ASSERT_EQ(processor().phase(), SP_PHASE_ANOTHER_SELECT);
  Click(185, 135);  // the second heroine
  ASSERT_EQ(processor().phase(), SP_PHASE_ANOTHER_LIST);
  Click(510, 440);  // next page
  EXPECT_EQ(app->gameFlow()->anotherCatalogue().page, 1);
  EXPECT_EQ(WindowAt(25, 123), (Colour{0, 60, 0}));  // the sixth story's genre
  Click(600, 120);
  ASSERT_TRUE(RunUntil([&] { return display().GetVCPhase() == VC_PHASE_WAIT_CLICK; })) << Log();
  EXPECT_EQ(processor().phase(), SP_PHASE_SCENARIO);
  EXPECT_EQ(app->settings().another.AnotherStoryActive, 1);
  const std::string base = app->settings().another.AnotherBaseDir;
  EXPECT_EQ(base.substr(base.size() - 7), "story6\\") << base;
  Click(320, 240);
  ASSERT_TRUE(RunUntil([&] { return processor().phase() == SP_PHASE_TITLE; }));
}

TEST_F(TitleGame, DebugModeStartsAtTheTitle) {
  folder.Write("Orvex.cfg", folder.Read("Orvex.cfg") + "DebugMode=1\r\n");
  CLogPane::Instance().SetEcho(false);
  Start();
  CLogPane::Instance().SetEcho(true);
  EXPECT_EQ(processor().phase(), SP_PHASE_TITLE);
  EXPECT_EQ(Log().find("Over後１"), std::string::npos);
  // Nothing hid the pointer, so the title's two shows leave it visible (the count above 0).
  EXPECT_EQ(display().cursorCount(), 2);
}

// In debug mode the log pane is a window of its own in the processor window's place: it shows
// every line from the version line on, empties as the pane does when full or cleared, and closing
// it ends the program.
TEST_F(TitleGame, DebugModeShowsTheLogPaneInAWindowOfItsOwn) {
  folder.Write("Orvex.cfg", folder.Read("Orvex.cfg") + "DebugMode=1\r\n");
  CLogPane::Instance().SetEcho(false);
  CLogPane::Instance().Clear();
  Start();
  const auto* window = static_cast<const platform::NullTextWindow*>(app->logWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), "ORVEX - ScenarioProcessor");
  EXPECT_EQ(window->position(), std::make_pair(0, 512));
  EXPECT_TRUE(window->visible());
  ASSERT_FALSE(window->rows().empty());
  EXPECT_EQ(window->rows().front(), "ORVEX Ver.0.1.0  -  Initialized...");
  EXPECT_TRUE(window->followsEnd());
  ::Log("one more line\n");
  EXPECT_EQ(window->rows().back(), "one more line");

  CLogPane::Instance().Append(std::string(CLogPane::kTextLimit - CLogPane::Instance().text().size(), 'x'));
  ::Log("lost\n");
  EXPECT_TRUE(CLogPane::Instance().text().empty());
  EXPECT_TRUE(window->rows().empty());
  ::Log("after\n");
  EXPECT_EQ(window->rows().front(), "after");

  const_cast<platform::NullTextWindow*>(window)->Close();
  EXPECT_EQ(queue().Run(), 0);
  EXPECT_EQ(processor().phase(), SP_PHASE_EXIT);
  CLogPane::Instance().Clear();
  CLogPane::Instance().SetEcho(true);
}

}  // namespace
