// The display window: creation, the right button, choices, screen modes, placement, activation, close.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/sjis.h"
#include "common/utilities.h"
#include "display/optionsdialog.h"
#include "display/systemscreen.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "displaytest.h"
#include "videocontrollertest.h"

using display_test::kA;
using display_test::Repeat;

namespace {

using Px = std::array<std::uint8_t, 3>;

std::vector<std::uint8_t> Bytes(const platform::PixelView& v) {
  return {v.bits, v.bits + static_cast<std::size_t>(v.stride) * static_cast<std::size_t>(v.height)};
}

std::string ShownChoice(const platform::DialogChoiceRow& row) {
  return platform::cp932::ToUtf8(row.choices[static_cast<std::size_t>(row.chosen)]);
}

// Records what the display routes to the current system screen.
class RecordingScreen final : public CSystemScreen {
 public:
  void PaintButtons(platform::WindowSurface&) override { ++paints; }
  void OnMouseMove(int, int, bool) override {}
  void OnLButtonDown(int, int) override {}
  bool OnLButtonUp(int, int) override { return onButton; }
  void OnCommand(int id, platform::LPARAM lParam) override { commands.emplace_back(id, lParam); }
  void OnButtonHilite(int, bool) override {}
  void EnterPhase(int phase) override { phases.push_back(phase); }
  void OpenGameMenu() override { ++menuOpened; }
  void CloseGameMenu() override { ++menuClosed; }
  std::vector<CRect> PointerTargets() const override { return targets; }

  bool onButton = false;
  std::vector<CRect> targets;
  int paints = 0;
  int menuOpened = 0;
  int menuClosed = 0;
  std::vector<std::pair<int, platform::LPARAM>> commands;
  std::vector<int> phases;
};

// Adds a recording system screen and a known picture to the created window. The base SetUp must
// run first because it creates the window whose slot is filled here. Flip then brings the picture
// to the screen, so tests start from the colour (40, 80, 120) and can tell from one pixel whether
// something covers it.
class WindowTest : public display_test::DisplayWindowTest {
 protected:
  void SetUp() override {
    DisplayWindowTest::SetUp();
    vc.SetSystemScreen(&screenHooks);
    vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(display_test::Solid(640, 480, 40, 80, 120));
    vc.Flip();
  }
  Px ScreenAt(int x, int y) { return display_test::PixelAt(vc.screen(), x, y); }
  RecordingScreen screenHooks;
};

}  // namespace

TEST_F(WindowTest, CreateShowsBlackAndStartsTheBlinkTimer) {
  game.settings.comforts.Scaling = ScalingMode::Integer;
  CVideoController fresh{game.context()};
  ASSERT_EQ(fresh.Create(processor), 1);
  const auto& s = static_cast<platform::NullWindowSurface&>(fresh.surface());
  EXPECT_EQ(s.scaling(), ScalingMode::Integer);  // the player's scaling from the start
  EXPECT_TRUE(s.visible());
  EXPECT_EQ(s.title(), "ORVEX - VideoController / " + game.settings.author.SubSystemName);
  EXPECT_EQ(s.inputTarget(), &fresh);
  EXPECT_EQ(display_test::PixelAt(fresh.screen(), 100, 100), (Px{0, 0, 0}));
  // Without "black" and "white" pictures in the game folder plain ones stand in.
  EXPECT_EQ(display_test::PixelAt(fresh.whitePicture(), 0, 0), (Px{255, 255, 255}));
  EXPECT_EQ(fresh.Picture(CVideoController::SLOT_WORK1).width(), 640);
  EXPECT_NE(queue().NextTimerDue(), -1);
}

// Successive right clicks step through three states: the first hides the message window, the
// second opens the menu, and the third closes it and returns to the click wait with the message
// window redrawn.
TEST_F(WindowTest, RightButtonHidesTheWindowOpensAndClosesTheMenu) {
  EnterStory();
  vc.StartText(Repeat(kA, 3), "", 0, 0);
  RevealAll();
  vc.WaitClick();
  // This point lies inside the message window, which halves the picture's colour: (40, 80, 120)
  // becomes (20, 40, 60). The full colour therefore means that the window is hidden.
  const Px withWindow = ScreenAt(300, 440);
  EXPECT_EQ(withWindow, (Px{20, 40, 60}));
  Input(platform::WM_RBUTTONUP, 5, 5);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_HIDDEN);
  EXPECT_EQ(ScreenAt(300, 440), (Px{40, 80, 120}));
  Input(platform::WM_RBUTTONUP, 5, 5);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_MENU);
  EXPECT_EQ(screenHooks.menuOpened, 1);
  Input(platform::WM_RBUTTONUP, 5, 5);
  EXPECT_EQ(screenHooks.menuClosed, 1);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
  EXPECT_EQ(ScreenAt(300, 440), withWindow);
  // A left click while hidden brings the message window back without ending the wait.
  Input(platform::WM_RBUTTONUP, 5, 5);
  Input(platform::WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
  EXPECT_EQ(ScreenAt(300, 440), withWindow);
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 0);
  // With the message window back, the next left click ends the wait, and the processor is told
  // once.
  Input(platform::WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 1);
}

// Outside the story the display hands clicks to the system screen as commands, 17 for the right
// button and 18 for the left, with the position packed in lParam. The third click adds no command
// because the screen reports it as landing on a button.
TEST_F(WindowTest, ClicksOffTheButtonsGoToTheSystemScreen) {
  vc.SendMessage(WM_VC_SET_PHASE, 23);
  EXPECT_EQ(screenHooks.phases, (std::vector<int>{23}));
  Input(platform::WM_RBUTTONUP, 12, 34);
  Input(platform::WM_LBUTTONUP, 56, 78);
  screenHooks.onButton = true;
  Input(platform::WM_LBUTTONUP, 1, 1);
  ASSERT_EQ(screenHooks.commands.size(), 2u);
  EXPECT_EQ(screenHooks.commands[0], std::make_pair(17, platform::MakeLParam(12, 34)));
  EXPECT_EQ(screenHooks.commands[1], std::make_pair(18, platform::MakeLParam(56, 78)));
  // The phase sent above goes to the system screen; the display's own phase is separate and stays
  // idle.
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE);
}

TEST_F(WindowTest, ChoiceLineUnderThePointerIsInvertedAndClickedOnce) {
  EnterStory();
  vc.ClearChoices();
  vc.AddChoice("one");
  vc.AddChoice("two");
  vc.ShowChoices();
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_CHOICE);
  // Choice lines are 25 pixels high. The second covers 335 to 360, so y = 340 hits it, y = 315
  // hits the first, and y = 450 is below both.
  const CRect second = vc.choiceRect(1);
  EXPECT_EQ(second.top, 335);
  EXPECT_EQ(second.bottom, 360);
  // Taken before the pointer moves, because highlighting inverts the window's pixels: a component
  // of 20 would become 255 - 20 = 235. Inverting again gives back the old value, which is checked
  // once the pointer has left.
  const Px plain = display_test::PixelAt(surface().Pixels(), 600, 340);
  Input(platform::WM_MOUSEMOVE, 600, 340);
  EXPECT_EQ(vc.selectedChoice(), 1);
  const Px lit = display_test::PixelAt(surface().Pixels(), 600, 340);
  EXPECT_EQ(lit, (Px{static_cast<std::uint8_t>(255 - plain[0]), static_cast<std::uint8_t>(255 - plain[1]),
                     static_cast<std::uint8_t>(255 - plain[2])}));
  Input(platform::WM_MOUSEMOVE, 600, 450);
  EXPECT_EQ(vc.selectedChoice(), -1);
  EXPECT_EQ(display_test::PixelAt(surface().Pixels(), 600, 340), plain);
  // With no line selected, a click sends nothing and the choice stays open.
  Input(platform::WM_LBUTTONUP, 600, 450);
  EXPECT_EQ(processor.Count(WM_SP_CHOICE_SELECTED), 0);
  Input(platform::WM_MOUSEMOVE, 600, 315);
  Input(platform::WM_LBUTTONUP, 600, 315);
  ASSERT_EQ(processor.Count(WM_SP_CHOICE_SELECTED), 1);
  // wParam carries the zero-based index of the choice, so the first line gives 0.
  EXPECT_EQ(processor.received.back().wParam, 0u);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE);
  // The message window goes away with the choice, leaving the picture's full colour.
  EXPECT_EQ(ScreenAt(300, 440), (Px{40, 80, 120}));
}

TEST_F(WindowTest, MovieClickSkipsAndBlanks) {
  vc.SendMessage(WM_VC_SET_PHASE, SP_PHASE_OPENING_MOVIE);
  // Pressing the button is enough to skip, without waiting for its release; the screen turns black
  // in the same step.
  Input(platform::WM_LBUTTONDOWN, 5, 5);
  EXPECT_EQ(processor.Count(WM_SP_MOVIE_SKIP), 1);
  EXPECT_EQ(ScreenAt(5, 5), (Px{0, 0, 0}));
  // No movie player in this build: the title follows at once; after a movie the screen is white.
  EXPECT_EQ(vc.PlayMovie("open.avi"), -1);
  vc.RestoreScreenAfterMovie();
  EXPECT_TRUE(vc.movieBackground());
  EXPECT_EQ(display_test::PixelAt(surface().Pixels(), 5, 5), (Px{255, 255, 255}));
}

TEST_F(WindowTest, SystemMenuVersionBox) {
  Input(platform::WM_SYSCOMMAND, 0, 0, CVideoController::kVersionCommand);
  ASSERT_EQ(game.backend.recordedBoxes().shown().size(), 1u);
  // The in-window dialog: program and version, the build, the libraries.
  const auto& box = game.backend.recordedBoxes().shown()[0];
  EXPECT_EQ(box.caption, SJIS("バージョン情報"));
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(box.text.rfind(std::string("ORVEX ") + ORVEX_VERSION, 0), 0u) << box.text;
  EXPECT_NE(box.text.find("Build: "), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("zlib "), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("libpng "), std::string::npos) << box.text;
  // Another system command must not open the box, so the count stays at 1.
  Input(platform::WM_SYSCOMMAND, 0, 0, 0x8005);
  EXPECT_EQ(game.backend.recordedBoxes().shown().size(), 1u);
  // Alt+Space, the system menu's key, opens the box as well.
  Input(platform::WM_SYSKEYDOWN, 0, 0, platform::VK_SPACE);
  EXPECT_EQ(game.backend.recordedBoxes().shown().size(), 2u);
}

// Positions from a damaged configuration, at the ends of the int range, land at the screen's edges.
TEST_F(WindowTest, AnyWindowPositionEndsInsideTheDesktop) {
  const struct {
    int x, y, left, top;
  } cases[] = {{INT_MAX, INT_MAX, 384, 288}, {INT_MIN, INT_MIN, 0, 0}, {INT_MAX, INT_MIN, 384, 0}, {-1, 1, 0, 1}};
  for (const auto& c : cases) {
    game.settings.player.WindowPosX = c.x;
    game.settings.player.WindowPosY = c.y;
    CRect rect{0, 0, 640, 480};
    vc.FitWindowToScreen(rect, 1024, 768);
    EXPECT_EQ(std::make_pair(rect.left, rect.top), std::make_pair(c.left, c.top)) << c.x << "," << c.y;
    EXPECT_EQ(std::make_pair(rect.right, rect.bottom), std::make_pair(c.left + 640, c.top + 480)) << c.x << "," << c.y;
  }
}

// The saved position, not the rectangle's own origin, decides where the window goes. At 900 + 640
// it would pass the right edge, so left becomes 1024 - 640 = 384, and top likewise 768 - 480 =
// 288. The corrected position is written back to the settings.
TEST_F(WindowTest, WindowIsPushedBackInsideTheDesktop) {
  game.settings.player.WindowPosX = 900;
  game.settings.player.WindowPosY = 700;
  CRect rect{0, 0, 640, 480};
  vc.FitWindowToScreen(rect, 1024, 768);
  EXPECT_EQ(rect.left, 384);
  EXPECT_EQ(rect.top, 288);
  EXPECT_EQ(rect.right, 1024);
  EXPECT_EQ(rect.bottom, 768);
  EXPECT_EQ(game.settings.player.WindowPosX, 384);
  EXPECT_EQ(game.settings.player.WindowPosY, 288);
  EXPECT_NE(LogText().find("WindowPos:(384,288)-(1024,768)"), std::string::npos);

  CLogPane::Instance().Clear();
  CRect same{0, 0, 640, 480};
  // The desktop is now exactly as large as the window, so 0,0 is the only position that fits. The
  // saved 384,288 is not used, and no position is logged.
  vc.FitWindowToScreen(same, 640, 480);
  EXPECT_EQ(same.left, 0);
  EXPECT_EQ(same.top, 0);
  EXPECT_EQ(LogText().find("WindowPos"), std::string::npos);
}

TEST_F(WindowTest, ScreenModeChangesAndTheSameModeTwice) {
  EXPECT_EQ(vc.ChangeScreenMode(1), 1);
  EXPECT_TRUE(surface().IsFullScreen());
  // 640x480 at 32 bits tested, then set for full-screen use.
  EXPECT_EQ(game.backend.displayModeRequests(), (std::vector<std::uint32_t>{0x20011, 0x10011}));
  // Clearing the log ensures that the message found below comes from the second call. That call
  // still returns 1 but makes no new display request.
  CLogPane::Instance().Clear();
  EXPECT_EQ(vc.ChangeScreenMode(1), 1);
  EXPECT_NE(LogText().find(SjisFromUtf8("同一モードのため")), std::string::npos);
  EXPECT_EQ(game.backend.displayModeRequests().size(), 2u);
  // Set during full screen to show that going back to window mode places the window at the saved
  // position.
  game.settings.player.WindowPosX = 33;
  EXPECT_EQ(vc.ChangeScreenMode(0), 1);
  EXPECT_FALSE(surface().IsFullScreen());
  EXPECT_EQ(surface().Position(), std::make_pair(33, 0));
  EXPECT_EQ(game.backend.displayModeRequests().back(), 0u);
}

TEST_F(WindowTest, AltEnterAndTabToggleTheDisplayMode) {
  game.settings.player.DisplayMode = 0;
  // With Alt held, Enter arrives as a system key, while Tab arrives as a character. Either one
  // changes the saved setting and the running mode together.
  Input(platform::WM_SYSKEYDOWN, 0, 0, platform::VK_RETURN);
  EXPECT_EQ(game.settings.player.DisplayMode, 1);
  EXPECT_EQ(vc.screenMode(), 1);
  Input(platform::WM_CHAR, 0, 0, '\t');
  EXPECT_EQ(game.settings.player.DisplayMode, 0);
  EXPECT_EQ(vc.screenMode(), 0);
}

TEST_F(WindowTest, FullScreenFollowsActivation) {
  // The setting only states the wanted mode; the switch happens on activation. Losing activation
  // leaves full screen, and the next activation enters it again.
  game.settings.player.DisplayMode = 1;
  Input(platform::WM_ACTIVATEAPP, 0, 0, 1);
  EXPECT_TRUE(surface().IsFullScreen());
  Input(platform::WM_ACTIVATEAPP, 0, 0, 0);
  EXPECT_FALSE(surface().IsFullScreen());
  EXPECT_EQ(game.backend.displayModeRequests().back(), 0u);
  Input(platform::WM_ACTIVATEAPP, 0, 0, 1);
  EXPECT_TRUE(surface().IsFullScreen());
  EXPECT_NE(LogText().find("ACTIVE_APP=1  ScreenMode=1"), std::string::npos);
}

TEST_F(WindowTest, WindowPositionIsKeptInWindowMode) {
  surface().Move(77, 88);
  // The message carries 0,0, so the saved 77,88 must have been read from the surface itself.
  Input(platform::WM_MOVE);
  EXPECT_EQ(game.settings.player.WindowPosX, 77);
  EXPECT_EQ(game.settings.player.WindowPosY, 88);
}

TEST_F(WindowTest, CloseAsksFirstThenDestroysAndTellsTheProcessor) {
  // The answer must be queued before Escape (0x1B) is sent, because the box takes it while the key
  // is being handled.
  game.backend.recordedBoxes().QueueAnswer(platform::IDCANCEL);
  Input(platform::WM_CHAR, 0, 0, 0x1B);
  queue().PumpPending();
  EXPECT_TRUE(vc.IsWindow());
  ASSERT_EQ(game.backend.recordedBoxes().shown().size(), 1u);
  EXPECT_EQ(game.backend.recordedBoxes().shown()[0].text, SjisFromUtf8("プログラムを終了してもよろしいですか？"));
  // Starts a text block so that its timer is running when the window closes; closing must stop it.
  vc.StartText(Repeat(kA, 5), "", 0, 0);
  Input(platform::WM_CLOSE);
  queue().PumpPending();
  EXPECT_FALSE(vc.IsWindow());
  EXPECT_FALSE(vc.textTimerRunning());
  EXPECT_EQ(processor.Count(WM_SP_VC_DESTROYED), 1);
  EXPECT_NE(LogText().find(SjisFromUtf8("VideoController終了処理実行中")), std::string::npos);
  // -1 means that no timer is left in the queue, so the blink timer has ended too.
  EXPECT_EQ(queue().NextTimerDue(), -1);
}

TEST_F(WindowTest, ControlBreakAsksTheProcessorToClose) {
  // Ctrl+Break arrives as VK_CANCEL, and the display passes the request on as WM_CLOSE to the
  // processor's window.
  Key(platform::VK_CANCEL);
  EXPECT_EQ(processor.Count(platform::WM_CLOSE), 1);
}

TEST_F(WindowTest, F12WritesWhatTheWindowShowsIntoTheUsersScreenshotsFolder) {
  testing_support::TempFolder home;
  const testing_support::ScopedEnv dataHome("XDG_DATA_HOME", home.native());
  surface().InvertRect(0, 0, 10, 10);  // the window differs from the screen picture here
  const Px shownCorner = display_test::PixelAt(surface().Shown(), 5, 5);
  const std::uint64_t presents = surface().presentCount();
  const std::size_t told = processor.received.size();
  Key(platform::VK_F1 + 11);
  Key(platform::VK_F1 + 11);  // the same second: a second file beside the first

  const std::vector<platform::FolderEntry> files = platform::ListFolder(home.engine() + "orvex\\screenshots\\");
  ASSERT_EQ(files.size(), 2u);
  for (const platform::FolderEntry& f : files) {
    CDib shot;
    ASSERT_EQ(shot.Load(home.engine() + "orvex\\screenshots\\" + f.name), 0) << f.name;
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 480);
    EXPECT_EQ(display_test::PixelAt(shot, 5, 5), shownCorner);
    EXPECT_EQ(display_test::PixelAt(shot, 320, 240), (Px{40, 80, 120}));
    EXPECT_NE(LogText().find("screenshot: " + home.engine() + "orvex\\screenshots\\" + f.name), std::string::npos);
  }
  // Nothing is drawn and the story is not told.
  EXPECT_EQ(surface().presentCount(), presents);
  EXPECT_EQ(display_test::PixelAt(surface().Shown(), 5, 5), shownCorner);
  EXPECT_EQ(processor.received.size(), told);
}

// F1: the overlay offers the comforts and the window mode as they are; what the player sets
// there comes into effect, and the listener hears of it once. The key list returns to the
// overlay with the player's changes still in it.
TEST_F(WindowTest, OptionsOverlaySetsTheComfortsAndTheWindowMode) {
  game.settings.comforts.MusicVolume = 35;  // between the steps: offered as it is
  game.settings.player.DisplayMode = 0;
  int told = 0;
  vc.SetComfortsChanged([&] { ++told; });
  platform::RecordingMessageBoxes& boxes = game.backend.recordedBoxes();
  boxes.QueueAnswer([](platform::DialogContent& c) {
    EXPECT_EQ(c.rows.size(), 6u);
    EXPECT_EQ(ShownChoice(c.rows[0]), "35%");
    EXPECT_EQ(ShownChoice(c.rows[1]), "ゲームの設定");
    EXPECT_EQ(ShownChoice(c.rows[2]), "100%");
    EXPECT_EQ(ShownChoice(c.rows[5]), "ウィンドウ");
    c.rows[0].chosen -= 1;
    c.rows[1].chosen = 6;
    c.rows[2].chosen = 0;
    c.rows[3].chosen = 1;
    c.rows[4].chosen = 2;
    c.rows[5].chosen = 1;
    return kKeyListAnswer;
  });
  boxes.QueueAnswer(platform::IDOK);
  boxes.QueueAnswer([](platform::DialogContent& c) {
    EXPECT_EQ(ShownChoice(c.rows[0]), "30%");
    EXPECT_EQ(ShownChoice(c.rows[1]), "1字10ミリ秒");
    return platform::IDOK;
  });
  Key(platform::VK_F1);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[1].caption, SjisFromUtf8("キー一覧"));
  EXPECT_EQ(game.settings.comforts, (PlayerComforts{30, 10, 25, SkipMode::All, ScalingMode::Fit}));
  EXPECT_EQ(surface().scaling(), ScalingMode::Fit);  // the window scales so at once
  EXPECT_EQ(told, 1);
  EXPECT_EQ(game.settings.player.DisplayMode, 1);
  EXPECT_EQ(vc.screenMode(), 1);
  EXPECT_TRUE(surface().IsFullScreen());

  // Back to the window, nothing else changed: the listener is not told.
  boxes.QueueAnswer([](platform::DialogContent& c) {
    c.rows[5].chosen = 0;
    return platform::IDOK;
  });
  Key(platform::VK_F1);
  EXPECT_EQ(game.settings.player.DisplayMode, 0);
  EXPECT_FALSE(surface().IsFullScreen());
  EXPECT_EQ(told, 1);
}

// Closed, the overlay leaves the window's pixels, the screen picture and the story as they were,
// whether it was cancelled, left as it was or changed only the comforts.
TEST_F(WindowTest, ClosedOptionsOverlayLeavesTheScreenAndTheStoryAsTheyWere) {
  EnterStory();
  vc.StartText(Repeat(kA, 3), "", 0, 0);
  RevealAll();
  vc.WaitClick();
  queue().PumpPending();
  struct Case {
    int answer;
    bool changeComforts;
    bool kept;  // the comforts as they were afterwards
  };
  for (const Case& c : {Case{platform::IDCANCEL, true, true}, Case{platform::IDOK, false, true}, Case{platform::IDOK, true, false}}) {
    const PlayerComforts before = game.settings.comforts;
    const std::vector<std::uint8_t> shown = Bytes(surface().Shown());
    const std::vector<std::uint8_t> screen = Bytes(vc.screen().View());
    const std::uint64_t presents = surface().presentCount();
    const std::size_t told = processor.received.size();
    const VC_PhaseValue phase = vc.GetVCPhase();
    game.backend.recordedBoxes().QueueAnswer([&](platform::DialogContent& content) {
      if (c.changeComforts) content.rows[0].chosen = 3;
      return c.answer;
    });
    Key(platform::VK_F1);
    EXPECT_EQ(game.settings.comforts == before, c.kept) << c.answer;
    EXPECT_TRUE(Bytes(surface().Shown()) == shown) << c.answer;
    EXPECT_TRUE(Bytes(vc.screen().View()) == screen) << c.answer;
    EXPECT_EQ(surface().presentCount(), presents);
    EXPECT_EQ(processor.received.size(), told);
    EXPECT_EQ(vc.GetVCPhase(), phase);
  }
}

// The gamepad's steps move the pointer between the screen's buttons: from nowhere to the nearest,
// then to the nearest lying that way (a wide gap straight on beats a short one aslant), and
// nowhere past the last; the screen sees the pointer arrive as a mouse move would.
TEST_F(WindowTest, PointerStepsGoFromButtonToButton) {
  using namespace platform;
  Input(WM_POINTER_STEP, 0, 0, STEP_DOWN);
  EXPECT_EQ(surface().CursorPos(), std::make_pair(0, 0));  // no buttons: the pointer stays
  screenHooks.targets = {{100, 100, 200, 140}, {400, 100, 500, 140}, {100, 300, 200, 340}, {300, 200, 360, 230}};
  struct Step {
    WPARAM step;
    std::pair<int, int> to;
  };
  const Step steps[] = {
      {STEP_RIGHT, {150, 120}},  // from (0, 0), off every button: the nearest
      {STEP_RIGHT, {450, 120}},  // straight on, past the nearer one aslant
      {STEP_RIGHT, {450, 120}},  // nothing further right
      {STEP_DOWN, {330, 215}},
      {STEP_DOWN, {150, 320}},
      {STEP_UP, {150, 120}},
      {STEP_LEFT, {150, 120}},
      {STEP_DOWN, {150, 320}},
      {STEP_RIGHT, {330, 215}},
  };
  for (const Step& s : steps) {
    Input(WM_POINTER_STEP, 0, 0, s.step);
    EXPECT_EQ(surface().CursorPos(), s.to) << "step " << s.step;
  }
}
