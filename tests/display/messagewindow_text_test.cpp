// The message window: character positions, line breaks, brackets, tick periods, clicks, Control.
#include <cstring>

#include "displaytest.h"
#include "videocontrollertest.h"

using display_test::kA;
using display_test::Repeat;

namespace {

// Shift_JIS codes written as escapes, so they do not depend on the encoding of the source file.
// Each character takes two bytes, which matters wherever a test counts remaining text.
constexpr std::string_view kComma = "\x81\x41";       // 、
constexpr std::string_view kFullStop = "\x81\x42";    // 。
constexpr std::string_view kCloseQuote = "\x81\x76";  // 」

// Adds nothing to its base; it gives these tests a suite name of their own.
class MessageWindowTest : public display_test::DisplayWindowTest {};

}  // namespace

TEST_F(MessageWindowTest, NarrationHoldsTwentyFiveCharactersPerLineThirtyMsApart) {
  const std::int64_t start = NowMs();
  vc.StartText(Repeat(kA, 30), "", 0, 0);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_TEXT);
  EXPECT_EQ(vc.textTimerPeriod(), 30u);
  const auto ticks = RevealAll();
  // Each tick reveals one character, so the list holds one position and time per character.
  ASSERT_EQ(ticks.size(), 30u);
  for (int k = 0; k < 25; ++k) {
    // Full-width characters are 24 pixels wide, so the 25th starts at 20 + 24 * 24 = 596.
    EXPECT_EQ(ticks[k].x, 20 + 24 * k) << k;
    EXPECT_EQ(ticks[k].y, 310) << k;
  }
  EXPECT_EQ(ticks[25].x, 20);
  // The next line lies 25 pixels below the first.
  EXPECT_EQ(ticks[25].y, 335);
  // The first character waits a full period and does not appear at once: character 0 comes 30 ms
  // after the start, character 29 after 900 ms.
  for (std::size_t k = 0; k < ticks.size(); ++k) EXPECT_EQ(ticks[k].ms, start + 30 * static_cast<std::int64_t>(k + 1)) << k;
  EXPECT_EQ(processor.Count(WM_SP_TEXT_DONE), 1);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE);
  EXPECT_FALSE(vc.textTimerRunning());
}

TEST_F(MessageWindowTest, TextIsDrawnWhiteWithShadowOverTheDarkenedScene) {
  vc.StartText(Repeat(kA, 3), "", 0, 0);
  RevealAll();
  // Black scene halved stays black; the glyphs put white pixels in the first cell, on the window too.
  bool white = false;
  for (int y = 310; y < 335 && !white; ++y) {
    // Searches the cell of the first character, 24 x 25 pixels, and stops at the first bright one.
    // Which pixels the glyph covers depends on the font, so no fixed position is expected.
    for (int x = 20; x < 44 && !white; ++x) white = display_test::PixelAt(vc.screen(), x, y)[0] > 200;
  }
  EXPECT_TRUE(white);
  EXPECT_EQ(display_test::PixelAt(surface().Pixels(), 30, 320), display_test::PixelAt(vc.screen(), 30, 320));
}

TEST_F(MessageWindowTest, SpeakerNameMovesTheTextAreaAndWrapsEarlier) {
  vc.StartText(Repeat(kA, 21), Repeat(kA, 4), 0, 0);
  const auto ticks = RevealAll();
  // 21 characters and the closing bracket.
  ASSERT_EQ(ticks.size(), 22u);
  EXPECT_EQ(ticks[0].x, 140);
  // Nineteen characters fit after a speaker's name. The twentieth would start at 140 + 19 * 24 =
  // 596, where narration still places its 25th, but here it wraps.
  EXPECT_EQ(ticks[18].x, 140 + 18 * 24);
  EXPECT_EQ(ticks[18].y, 310);
  EXPECT_EQ(ticks[19].x, 140);
  EXPECT_EQ(ticks[19].y, 335);
}

TEST_F(MessageWindowTest, SpokenLinesEndInOneClosingBracket) {
  struct Case {
    std::string text;
    std::string speaker;
    int noBrackets;
    std::string shown;
  };
  const std::string a(kA);
  // With a speaker, a final full stop gives way to the closing bracket, and a bracket already
  // there is not doubled. With noBrackets set the full stop is still dropped but nothing replaces
  // it. Narration keeps its text as given.
  const Case cases[] = {
      {a + std::string(kFullStop), "N", 0, a + std::string(kCloseQuote)},
      {a + std::string(kCloseQuote), "N", 0, a + std::string(kCloseQuote)},
      {a, "N", 0, a + std::string(kCloseQuote)},
      {a + std::string(kFullStop), "N", 1, a},
      {a + std::string(kFullStop), "", 0, a + std::string(kFullStop)},
  };
  for (const Case& c : cases) {
    vc.StartText(c.text, c.speaker, c.noBrackets, 0);
    // Read before any tick has run, so this is the complete text as StartText prepared it.
    EXPECT_EQ(vc.remainingText(), c.shown) << c.noBrackets << " " << c.speaker;
    // Lets the block finish, so that the next StartText begins from the idle state.
    RevealAll();
  }
}

TEST_F(MessageWindowTest, PunctuationHangsIntoTheMarginAtTheRightEdge) {
  const std::string line = Repeat(kA, 25);
  vc.StartText(line + std::string(kComma) + std::string(kComma) + std::string(kA), "", 0, 0);
  const auto ticks = RevealAll();
  // 25 characters that fill the line, two commas and one more character.
  ASSERT_EQ(ticks.size(), 28u);
  EXPECT_EQ(ticks[25].x, 620);  // 、 at 620 stays on the line
  EXPECT_EQ(ticks[25].y, 310);
  EXPECT_EQ(ticks[26].x, 20);  // at 644 it wraps too
  EXPECT_EQ(ticks[26].y, 335);
}

TEST_F(MessageWindowTest, HalfWidthAndFullWidthCharactersStepByTheirOwnWidth) {
  vc.StartText("A" + std::string(kA) + "B", "", 0, 0);
  const auto ticks = RevealAll();
  ASSERT_EQ(ticks.size(), 3u);
  // The half-width A moves the position by 12, from 20 to 32; the full-width character then adds
  // 24 and gives 56.
  EXPECT_EQ(ticks[1].x, 32);
  EXPECT_EQ(ticks[2].x, 56);
}

TEST_F(MessageWindowTest, TickPeriodFollowsSpeedSettingsOverrideAndMode) {
  struct Case {
    int setting;
    int base;
    int overridePeriod;
    bool overrideOn;
    CVideoController::OutputMode mode;
    std::uint32_t period;
    int finer = 0;  // the player's own speed, ms per character
  };
  constexpr auto N = CVideoController::OUTPUT_NORMAL, S = CVideoController::OUTPUT_SLOW, F = CVideoController::OUTPUT_FAST;
  const Case cases[] = {
      {3, 15, 0, false, N, 30}, {4, 200, 0, false, N, 200}, {5, 15, 0, false, N, 1}, {1, 200, 0, false, N, 800},
      {3, 15, 0, true, N, 1},   {3, 15, 5000, true, N, 1000}, {3, 15, 70, true, S, 70},  {3, 15, 70, true, F, 1},
      // The finer speed replaces the five steps only: the script's own speed and fast output stand.
      {3, 15, 0, false, N, 7, 7}, {5, 15, 0, false, N, 40, 40}, {3, 15, 70, true, N, 70, 7}, {3, 15, 0, false, F, 1, 7},
  };
  for (const Case& c : cases) {
    game.settings.player.MessageSpeedSetting = c.setting;
    game.settings.author.BaseMsgSpeed = c.base;
    game.settings.comforts.TextSpeed = c.finer;
    vc.SetSpeedOverride(c.overridePeriod, c.overrideOn);
    vc.SetOutputMode(c.mode);
    EXPECT_EQ(vc.TickPeriod(), c.period) << c.setting << " " << c.base << " " << c.overridePeriod << " " << c.finer;
  }
}

TEST_F(MessageWindowTest, EmptyBlockEndsAtTheFirstTick) {
  vc.StartText("", "", 0, 0);
  // A block without characters still has to report its end, because the message is what tells the
  // processor that the text is done.
  RunUntil([&] { return processor.Count(WM_SP_TEXT_DONE) == 1; }, 1000);
  EXPECT_EQ(processor.Count(WM_SP_TEXT_DONE), 1);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE);
}

TEST_F(MessageWindowTest, LeftClickDuringOutputShowsTheRestAtOnce) {
  vc.StartText(Repeat(kA, 40), "", 0, 0);
  // Ticks at 30, 60 and 90 ms have shown three characters; 37 of two bytes each remain.
  RunFor(95);
  ASSERT_EQ(vc.remainingText().size(), 37u * 2);
  Input(platform::WM_LBUTTONUP, 300, 400);
  const std::int64_t clicked = NowMs();
  RunUntil([&] { return processor.Count(WM_SP_TEXT_DONE) == 1; }, 1000);
  // The click brings the period down to about 1 ms, so 37 characters need no more than 38 ms. At
  // the normal 30 ms they would take over a second.
  EXPECT_LE(NowMs() - clicked, 38);
  // The faster output after a click lasts for this block only.
  EXPECT_EQ(vc.outputMode(), CVideoController::OUTPUT_NORMAL);
}

TEST_F(MessageWindowTest, SlowModeIgnoresClicksAndControl) {
  vc.SetOutputMode(CVideoController::OUTPUT_SLOW);
  vc.StartText(Repeat(kA, 10), "", 0, 0);
  surface().SetKeyDown(platform::VK_CONTROL, true);
  // Two characters appear in 65 ms, at 30 and 60, with Control already held. That leaves eight for
  // RevealAll, still 30 ms apart after the click.
  RunFor(65);
  Input(platform::WM_LBUTTONUP, 300, 400);
  const auto ticks = RevealAll();
  ASSERT_EQ(ticks.size(), 8u);
  for (std::size_t k = 1; k < ticks.size(); ++k) EXPECT_EQ(ticks[k].ms - ticks[k - 1].ms, 30) << k;
  EXPECT_EQ(vc.outputMode(), CVideoController::OUTPUT_SLOW);
}

TEST_F(MessageWindowTest, ControlHeldSwitchesToFastOutputWhileTheProgramIsActive) {
  vc.StartText(Repeat(kA, 10), "", 0, 0);
  surface().SetKeyDown(platform::VK_CONTROL, true);
  // The key state is looked at on a tick, so the change to fast output needs the first one at 30
  // ms.
  RunFor(31);
  EXPECT_EQ(vc.outputMode(), CVideoController::OUTPUT_FAST);
  EXPECT_EQ(vc.textTimerPeriod(), 1u);
  RunFor(1);
  surface().SetKeyDown(platform::VK_CONTROL, false);
  // With the period now at 1 ms, the release of the key is noticed on the very next tick.
  RunFor(1);
  EXPECT_EQ(vc.outputMode(), CVideoController::OUTPUT_NORMAL);
  EXPECT_EQ(vc.textTimerPeriod(), 30u);

  // The key state is ignored while the window is not active, although Control reads as held.
  surface().SetActive(false);
  surface().SetKeyDown(platform::VK_CONTROL, true);
  RunFor(30);
  EXPECT_EQ(vc.outputMode(), CVideoController::OUTPUT_NORMAL);
}

TEST_F(MessageWindowTest, ClicksQueuedBeforeTheWaitAreDiscarded) {
  vc.StartText(Repeat(kA, 2), "", 0, 0);
  RevealAll();
  // Input given while the text ran, still in the queue when the processor asks for the wait.
  queue().Post(&vc, platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(300, 400));
  queue().Post(&vc, platform::WM_LBUTTONUP, 0, platform::MakeLParam(300, 400));
  queue().Post(&vc, platform::WM_KEYDOWN, platform::VK_SPACE, 0);
  vc.WaitClick();
  queue().PumpPending();
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 0);
  // Input that arrives after the wait has begun ends it.
  Input(platform::WM_LBUTTONUP, 300, 400);
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 1);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE);
}

TEST_F(MessageWindowTest, KeysThatEndAClickWait) {
  for (const int key : {platform::VK_CONTROL, platform::VK_SPACE, platform::VK_RETURN}) {
    // The key at the end of the previous round finished that wait, so each round needs a new one.
    vc.WaitClick();
    Key('A');
    EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
    Key(key);
    EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE) << key;
  }
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 3);
}

TEST_F(MessageWindowTest, ControlHeldEndsTheWaitAtOnceOrAtTheNextBlink) {
  surface().SetKeyDown(platform::VK_CONTROL, true);
  vc.WaitClick();
  // No time passes here: handling the messages already queued is enough to end the wait.
  queue().PumpPending();
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 1);

  surface().SetKeyDown(platform::VK_CONTROL, false);
  vc.WaitClick();
  // Changes the key state without sending a key message, so only the blink timer can discover it.
  // That is why time has to run before the wait ends.
  surface().SetKeyDown(platform::VK_CONTROL, true);
  RunFor(400);
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 2);
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_IDLE);
}

TEST_F(MessageWindowTest, WaitIndicatorBlinksOnTheWindowOnly) {
  vc.StartText(Repeat(kA, 2), "", 0, 0);
  RevealAll();
  // A copy taken before the wait, to prove later that the indicator was never drawn into the
  // screen picture.
  const CDib before = vc.screen();
  vc.WaitClick();
  RunUntil([&] { return vc.blinkState() == 1; }, 1000);
  // State 2 is the one with the indicator visible; passing through state 1 first means that a real
  // change is observed.
  RunUntil([&] { return vc.blinkState() == 2; }, 1000);
  int differing = 0;
  for (int y = 428; y < 460; ++y) {
    // Compares the window with the screen picture over the 32 x 32 area of the indicator, where
    // the two differ only while it is visible.
    for (int x = 588; x < 620; ++x) differing += display_test::PixelAt(surface().Pixels(), x, y) != display_test::PixelAt(vc.screen(), x, y);
  }
  EXPECT_GT(differing, 50);
  EXPECT_EQ(std::memcmp(before.pixels(), vc.screen().pixels(), before.pixelSize()), 0);
  RunUntil([&] { return vc.blinkState() == 1; }, 1000);
  // In state 1 the window matches the screen picture again, so the indicator has been removed.
  EXPECT_EQ(display_test::PixelAt(surface().Pixels(), 600, 440), display_test::PixelAt(vc.screen(), 600, 440));
}

TEST_F(MessageWindowTest, MessageBackgroundHalvesTheSceneNotTheScreen) {
  vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(display_test::Solid(640, 480, 200, 100, 50));
  vc.DrawMessageBackground(nullptr, nullptr);
  // Drawn twice on purpose. If the second call halved the screen instead of the scene, blue would
  // be 50 and not 100.
  vc.DrawMessageBackground(nullptr, nullptr);
  using Px = std::array<std::uint8_t, 3>;
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 10, 300), (Px{100, 50, 25}));
  // The area includes column 630 and row 470. The checks at 9, 631 and 471 lie just outside it and
  // stay black.
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 630, 470), (Px{100, 50, 25}));
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 9, 300), (Px{0, 0, 0}));
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 631, 470), (Px{0, 0, 0}));
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 10, 471), (Px{0, 0, 0}));
  // While nothing is shown the black picture stands in for the scene.
  vc.SetSceneKind(CVideoController::SCENE_NONE);
  vc.DrawMessageBackground(nullptr, nullptr);
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 320, 400), (Px{0, 0, 0}));

  // A null picture must be accepted without any effect.
  vc.DimRect(nullptr, CRect{0, 0, 1, 1}, 1);
  CDib& work1 = vc.Picture(CVideoController::SLOT_WORK1);
  vc.DimRect(&work1, CRect{0, 0, 1, 1}, 2);
  // The right and bottom edges of the rectangle belong to it, so (1, 1) is dimmed and (2, 1) is
  // not. The last argument is a shift: 2 divides by four, and 50 becomes 12.
  EXPECT_EQ(display_test::PixelAt(work1, 1, 1), (Px{50, 25, 12}));
  EXPECT_EQ(display_test::PixelAt(work1, 2, 1), (Px{200, 100, 50}));
}
