// The real processor and the display window together: text, the click wait and a choice, played
// by the player's own input on virtual time.
#include "common/sjis.h"
#include "platform/cp932.h"
#include "scenario/scenarioprocessor.h"
#include "platform/null/nullwindowsurface.h"
#include "scenario/silentdisplay.h"
#include "videocontrollertest.h"

namespace {

// Plays a short script through the real processor and display, with a configuration and story
// written to a temporary folder. The constructor must write the files before reading the
// configuration, and SetUp links display, music and alias table before the test creates the
// processor. Posted mouse input and virtual time then carry the story from text to click wait,
// choice and chosen label.
class StoryTest : public ::testing::Test {
 protected:
  StoryTest() {
    CLogPane::Instance().SetEcho(false);
    const std::string root = game.folder.engine();
    game.folder.Write("tmp/.keep", "");
    game.folder.Write("Orvex.cfg", "[Scenario]\nDir=" + root + "scn\n[Directory]\nTmp=" + root + "tmp\n[Debug]\nDebugMode=1\n");
    game.folder.Write("scn/story.txt", SjisFromUtf8("一二三\n\n&JUMP(はい,A,いいえ,B)\nA:\n四\n\n六\nB:\n五\n\n六\n"));
    game.ReadConfiguration();
  }
  ~StoryTest() override {
    // Closes the processor's window while the display and music it points to still exist; members
    // are destroyed only after this body.
    processor.DestroyWindow();
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }
  void SetUp() override {
    ASSERT_EQ(vc.Create(processor), 1);
    processor.SetDisplay(&vc);
    processor.SetMusicControl(&music);
    vc.SetAliasTable(&processor.macros());
  }
  // Gives up after 20 virtual seconds, so a stuck story fails instead of hanging.
  bool RunUntil(const std::function<bool()>& done) { return game.backend.queue().RunUntil(done, 20'000'000); }
  void Input(std::uint32_t msg, int x, int y) {
    game.backend.queue().Post(&vc, msg, 0, platform::MakeLParam(x, y));
    game.backend.queue().PumpPending();
  }

  testing_support::TestGame game;
  CSilentMusic music;
  CScenarioProcessor processor{game.context()};
  CVideoController vc{game.context()};
};

}  // namespace

TEST_F(StoryTest, TextClickAndChoiceTravelBetweenProcessorAndDisplay) {
  ASSERT_EQ(processor.Create(), 1);
  ASSERT_EQ(processor.OpenScenario("story"), 0);
  const std::int64_t start = game.backend.clock().NowMicros();
  const bool waited = RunUntil([&] { return vc.GetVCPhase() == VC_PHASE_WAIT_CLICK; });
  ASSERT_TRUE(waited) << platform::cp932::ToUtf8(CLogPane::Instance().text());
  // Three characters at 30 ms each.
  EXPECT_GE(game.backend.clock().NowMicros() - start, 90'000);
  // The pen stands on the last character, not after it: three characters give 20 + 2 * 24 = 68,
  // one gives 20.
  EXPECT_EQ(vc.penX(), 20 + 2 * 24);
  Input(platform::WM_LBUTTONUP, 300, 400);
  ASSERT_TRUE(RunUntil([&] { return vc.GetVCPhase() == VC_PHASE_CHOICE; }));
  Input(platform::WM_MOUSEMOVE, 300, 340);
  EXPECT_EQ(vc.selectedChoice(), 1);
  Input(platform::WM_LBUTTONUP, 300, 340);
  ASSERT_TRUE(RunUntil([&] { return vc.GetVCPhase() == VC_PHASE_WAIT_CLICK; }));
  EXPECT_EQ(vc.penX(), 20);
  ASSERT_FALSE(processor.passedLabels().names().empty());
  // Both branches begin with a single character, so only the label tells B from A.
  EXPECT_EQ(processor.passedLabels().names().back(), "story/B");
}

// The gamepad picks a choice as the mouse does: a step down puts the pointer on the first choice,
// the next on the second (each highlighted in turn), and A clicks where the pointer is.
TEST_F(StoryTest, PointerStepsHighlightTheChoicesAndAClickTakesOne) {
  ASSERT_EQ(processor.Create(), 1);
  ASSERT_EQ(processor.OpenScenario("story"), 0);
  ASSERT_TRUE(RunUntil([&] { return vc.GetVCPhase() == VC_PHASE_WAIT_CLICK; }));
  Input(platform::WM_LBUTTONUP, 0, 0);
  ASSERT_TRUE(RunUntil([&] { return vc.GetVCPhase() == VC_PHASE_CHOICE; }));
  auto& surface = static_cast<platform::NullWindowSurface&>(vc.surface());
  surface.SetCursorPos(600, 10);
  const auto middle = [&](std::size_t i) {
    const CRect r = vc.choiceRect(i);
    return std::make_pair((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const auto step = [&](platform::WPARAM direction) {
    game.backend.queue().Post(&vc, platform::WM_POINTER_STEP, direction, 0);
    game.backend.queue().PumpPending();
  };
  step(platform::STEP_DOWN);
  EXPECT_EQ(surface.CursorPos(), middle(0));
  EXPECT_EQ(vc.selectedChoice(), 0);
  step(platform::STEP_DOWN);
  EXPECT_EQ(surface.CursorPos(), middle(1));
  EXPECT_EQ(vc.selectedChoice(), 1);
  step(platform::STEP_DOWN);
  EXPECT_EQ(vc.selectedChoice(), 1);
  const auto [x, y] = surface.CursorPos();
  Input(platform::WM_LBUTTONDOWN, x, y);
  Input(platform::WM_LBUTTONUP, x, y);
  ASSERT_TRUE(RunUntil([&] { return vc.GetVCPhase() == VC_PHASE_WAIT_CLICK; }));
  EXPECT_EQ(processor.passedLabels().names().back(), "story/B");
}
