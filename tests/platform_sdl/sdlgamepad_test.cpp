// The gamepad: what each button and the stick stand for, a virtual controller's input arriving as
// window messages, and a whole story played with it in a real window.
#include "platform/sdl/sdlgamepad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engineapp.h"
#include "common/log.h"
#include "common/sjis.h"
#include "display/videocontroller.h"
#include "platform/sdl/sdlbackend.h"
#include "platform_sdl/sdltestsupport.h"
#include "scenario/scenarioprocessor.h"
#include "support/testgame.h"

namespace platform {
namespace {

TEST(GamepadTest, ButtonsStandForClicksKeysAndSteps) {
  struct Case {
    SDL_GameControllerButton button;
    PadAction::Kind kind;
    int value;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, PadAction::kLeftButton, 0},
      {SDL_CONTROLLER_BUTTON_B, PadAction::kRightButton, 0},
      {SDL_CONTROLLER_BUTTON_START, PadAction::kRightButton, 0},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadAction::kKey, VK_PRIOR},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadAction::kKey, VK_F1 + 2},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadAction::kStep, STEP_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PadAction::kStep, STEP_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadAction::kStep, STEP_RIGHT},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadAction::kStep, STEP_DOWN},
      {SDL_CONTROLLER_BUTTON_X, PadAction::kNone, 0},
      {SDL_CONTROLLER_BUTTON_BACK, PadAction::kNone, 0},
  };
  for (const Case& c : cases) {
    const PadAction action = PadActionOf(static_cast<Uint8>(c.button));
    EXPECT_EQ(action.kind, c.kind) << c.button;
    EXPECT_EQ(action.value, c.value) << c.button;
  }
  EXPECT_EQ(DialogKeyOf(SDL_CONTROLLER_BUTTON_A), VK_RETURN);
  EXPECT_EQ(DialogKeyOf(SDL_CONTROLLER_BUTTON_B), VK_ESCAPE);
  EXPECT_EQ(DialogKeyOf(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), VK_RIGHT);
  EXPECT_EQ(DialogKeyOf(SDL_CONTROLLER_BUTTON_START), 0);
}

// A push steps once however long it is held or however far it goes; a half return does not
// count as a new push; the two axes step on their own.
TEST(GamepadTest, TheStickStepsOncePerPush) {
  StickSteps stick;
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, 10000), std::nullopt);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, 30000), STEP_DOWN);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, 32767), std::nullopt);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, 12000), std::nullopt);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, 30000), std::nullopt);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTX, -32768), STEP_LEFT);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, 0), std::nullopt);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTY, -30000), STEP_UP);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTX, 100), std::nullopt);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_LEFTX, 25000), STEP_RIGHT);
  EXPECT_EQ(stick.Move(SDL_CONTROLLER_AXIS_RIGHTX, 32767), std::nullopt);
}

using Recorder = orvex_test::MessageRecorder;

// A virtual controller on a real X server, with the SDL backend that opens it as it arrives.
class VirtualPad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!orvex_test::UseRealXServer(&why)) GTEST_SKIP() << "no X server for the real-window tests: " << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A bare X server gives no window the focus, and SDL keeps pads quiet for unfocused windows.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    backend_ = std::make_unique<SdlBackend>();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (pad_ != nullptr) {
      SDL_JoystickClose(pad_);
      SDL_JoystickDetachVirtual(0);
    }
  }
  void Pump(int ms) { backend_->queue().RunUntil([] { return false; }, std::int64_t{ms} * 1000); }
  // Presses and lets go, each seen by SDL's next look at the pad.
  void Press(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(pad_, button, SDL_PRESSED);
    Pump(30);
    SDL_JoystickSetVirtualButton(pad_, button, SDL_RELEASED);
    Pump(30);
  }
  bool WaitFor(const std::function<bool()>& done) { return backend_->queue().RunUntil(done, 10'000'000); }

  std::unique_ptr<SdlBackend> backend_;
  SDL_Joystick* pad_ = nullptr;
};

TEST_F(VirtualPad, ButtonsAndTheStickBecomeWindowMessages) {
  std::unique_ptr<WindowSurface> surface = backend_->CreateWindowSurface();
  Recorder target(backend_->queue());
  surface->SetInputTarget(&target);
  surface->Show(true);
  Pump(100);
  surface->SetCursorPos(200, 150);
  EXPECT_EQ(surface->CursorPos(), std::make_pair(200, 150));
  Pump(100);
  target.got.clear();
  for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START,
                                     SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                     SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_X}) {
    Press(b);
  }
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  Pump(30);
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Pump(30);
  struct Want {
    std::uint32_t msg;
    WPARAM wParam;
  };
  const Want want[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0},          {WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0},          {WM_KEYDOWN, VK_PRIOR},       {WM_KEYUP, VK_PRIOR},
      {WM_KEYDOWN, VK_F1 + 2},      {WM_KEYUP, VK_F1 + 2},      {WM_POINTER_STEP, STEP_DOWN}, {WM_POINTER_STEP, STEP_LEFT},
  };
  ASSERT_EQ(target.got.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(target.got[i].msg, want[i].msg) << i;
    EXPECT_EQ(target.got[i].wParam, want[i].wParam) << i;
    // Clicks land where the pointer was put, and the warp itself made no mouse move.
    if (target.got[i].msg != WM_KEYDOWN && target.got[i].msg != WM_KEYUP && target.got[i].msg != WM_POINTER_STEP) {
      EXPECT_EQ(target.got[i].lParam, MakeLParam(200, 150)) << i;
    }
  }
  surface.reset();
}

// The whole program in a real window, played with the pad alone: A turns the page, the direction
// pad walks down the choices and A takes the second one.
TEST_F(VirtualPad, PlaysAStoryAndPicksAChoice) {
  CLogPane::Instance().SetEcho(false);
  testing_support::GameFolder game;
  game.folder.Write("scn/story.txt", SjisFromUtf8("S:\n一二三\n\n&JUMP(はい,A,いいえ,B)\nA:\n四\n\nB:\n五\n\n"));
  const std::string root = game.folder.engine();
  game.folder.Write("tmp/.keep", "");
  game.folder.Write("Orvex.cfg", "[Scenario]\nDir=" + root + "scn\n[Directory]\nTmp=" + root + "tmp\n");
  auto app = std::make_unique<CEngineApp>(*backend_, game.folder.engine());
  app->StartStoryAtOnce("story", "S");
  ASSERT_TRUE(app->InitInstance());
  ASSERT_EQ(app->startResult(), 0);
  CVideoController& display = *app->display();
  ASSERT_TRUE(WaitFor([&] { return display.GetVCPhase() == VC_PHASE_WAIT_CLICK; }));
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(WaitFor([&] { return display.GetVCPhase() == VC_PHASE_CHOICE; }));
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(display.selectedChoice(), 0);
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(display.selectedChoice(), 1);
  Press(SDL_CONTROLLER_BUTTON_A);
  const CScenarioProcessor& processor = *app->processor();
  const auto passed = [&] { return processor.passedLabels().names(); };
  EXPECT_TRUE(WaitFor([&] { return !passed().empty() && passed().back() == "story/B"; }));
  app.reset();
  CLogPane::Instance().Clear();
  CLogPane::Instance().SetEcho(true);
}

}  // namespace
}  // namespace platform
