// The player's comforts on the display window: the text history, the auto mode, the skip mode's
// hold on a block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "displaytest.h"
#include "videocontrollertest.h"

using display_test::kA;
using display_test::Repeat;

namespace {

constexpr int kF2 = platform::VK_F1 + 1;
constexpr int kF3 = platform::VK_F1 + 2;
constexpr std::string_view kI = "\x82\xa2";  // い
constexpr std::string_view kU = "\x82\xa4";  // う

class ComfortsTest : public display_test::DisplayWindowTest {
 protected:
  void SetUp() override {
    DisplayWindowTest::SetUp();
    EnterStory();
  }
  // One block revealed to its end and waiting for a click, as the reader leaves it.
  void ShowPage(const std::string& text, const std::string& speaker = "") {
    vc.StartText(text, speaker, 0, 0);
    RevealAll();
    vc.WaitClick();
  }
  void Wheel(int notches) {
    Input(platform::WM_MOUSEWHEEL, 0, 0, static_cast<platform::WPARAM>(static_cast<std::uint16_t>(notches * 120)) << 16);
  }
  std::vector<std::uint8_t> Shown() {
    const platform::PixelView v = surface().Pixels();
    return {v.bits, v.bits + static_cast<std::size_t>(v.stride) * v.height};
  }
  std::vector<std::uint8_t> Screen() { return {vc.screen().pixels(), vc.screen().pixels() + vc.screen().pixelSize()}; }
};

}  // namespace

TEST_F(ComfortsTest, HistoryOpensOverTheStoryAndClosesLeavingItAsItWas) {
  struct Close {
    const char* how;
    std::function<void()> act;
  };
  const Close closes[] = {
      {"wheel down past the end", [this] { Wheel(-1); }},
      {"right button", [this] { Input(platform::WM_RBUTTONUP, 300, 300); }},
      // The real window posts the Escape's character right after its key.
      {"escape", [this] {
         queue().Post(&vc, platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
         queue().Post(&vc, platform::WM_CHAR, 0x1B, 1);
         queue().PumpPending();
       }},
  };
  ShowPage(Repeat(kA, 5));
  Input(platform::WM_LBUTTONUP, 300, 400);
  ShowPage(Repeat(kI, 5), Repeat(kU, 2));
  RunUntil([&] { return vc.blinkState() == 2; }, 1000);  // the wait indicator is on the window
  for (const Close& close : closes) {
    SCOPED_TRACE(close.how);
    processor.received.clear();
    const std::vector<std::uint8_t> shown = Shown();
    const std::vector<std::uint8_t> screen = Screen();
    const int blink = vc.blinkState();

    Wheel(1);
    ASSERT_TRUE(vc.historyOpen());
    EXPECT_NE(Shown(), shown);
    // Keys and clicks of the story, the blink and Control do nothing under the history.
    Key(platform::VK_SPACE);
    Input(platform::WM_LBUTTONUP, 300, 400);
    Input(platform::WM_CHAR, 0, 0, '\t');
    surface().SetKeyDown(platform::VK_CONTROL, true);
    RunFor(1000);
    surface().SetKeyDown(platform::VK_CONTROL, false);
    EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
    EXPECT_EQ(vc.blinkState(), blink);
    EXPECT_EQ(Screen(), screen);

    close.act();
    EXPECT_FALSE(vc.historyOpen());
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(Screen(), screen);
    EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
    EXPECT_EQ(vc.screenMode(), 0);
    EXPECT_TRUE(processor.received.empty());
    EXPECT_TRUE(game.backend.recordedBoxes().shown().empty());
  }
  // The story goes on as before.
  Input(platform::WM_LBUTTONUP, 300, 400);
  EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), 1);

  // Over a choice list, with the line under the pointer lit, and the pointer moved meanwhile.
  vc.ClearChoices();
  vc.AddChoice(Repeat(kU, 3));
  vc.AddChoice(Repeat(kI, 3));
  vc.ShowChoices();
  Input(platform::WM_MOUSEMOVE, 300, 340);
  const std::vector<std::uint8_t> lit = Shown();
  Wheel(1);
  Input(platform::WM_MOUSEMOVE, 300, 320);
  Key(platform::VK_ESCAPE);
  EXPECT_EQ(Shown(), lit);
  EXPECT_EQ(vc.selectedChoice(), 1);
  Input(platform::WM_LBUTTONUP, 300, 340);
  ASSERT_EQ(processor.Count(WM_SP_CHOICE_SELECTED), 1);
  EXPECT_EQ(processor.received.back().wParam, 1u);
}

TEST_F(ComfortsTest, HistoryDrawsTheLastPagesWithSpeakersAndChoicesAndScrolls) {
  for (int i = 0; i < 230; ++i) {
    ShowPage(i % 2 ? Repeat(kA, 30) : Repeat(kI, 3), i % 2 ? "" : Repeat(kU, 2));
    Input(platform::WM_LBUTTONUP, 300, 400);
  }
  vc.ClearChoices();
  vc.AddChoice(Repeat(kU, 3));
  vc.AddChoice(Repeat(kI, 3));
  vc.ShowChoices();
  Input(platform::WM_MOUSEMOVE, 300, 340);
  Input(platform::WM_LBUTTONUP, 300, 340);
  ShowPage(Repeat(kA, 2));

  const auto& h = vc.history();
  ASSERT_EQ(h.size(), CVideoController::kHistoryEntries);
  // Speaker, bracket and the closing one the window adds; the choice taken; the page on screen.
  EXPECT_EQ(h[h.size() - 4].text, Repeat(kU, 2) + "\x81\x75" + Repeat(kI, 3) + "\x81\x76");
  EXPECT_EQ(h[h.size() - 3].text, Repeat(kA, 30));
  EXPECT_EQ(h[h.size() - 2].text, Repeat(kI, 3));
  EXPECT_TRUE(h[h.size() - 2].choice);
  EXPECT_EQ(h.back().text, Repeat(kA, 2));

  // Thirty characters take two lines (25 and 5); a blank line parts the entries.
  const auto lines = CVideoController::HistoryLines({{Repeat(kA, 30), false}, {Repeat(kI, 3), true}}, vc.averageCharWidth());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, Repeat(kA, 25));
  EXPECT_EQ(lines[1].text, Repeat(kA, 5));
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[3].text, "\x81\xa8" + Repeat(kI, 3));
  EXPECT_TRUE(lines[3].choice);

  const std::vector<std::uint8_t> screen = Screen();
  Key(platform::VK_PRIOR);
  ASSERT_TRUE(vc.historyOpen());
  const int page = vc.HistoryPageLines();
  const int end = vc.historyTop();
  EXPECT_EQ(end + page, static_cast<int>(CVideoController::HistoryLines(h, vc.averageCharWidth()).size()));
  // Text is drawn over the darkened screen: bright glyph pixels on the first line, the rest dim.
  int bright = 0;
  for (int y = 30; y < 455; ++y) {
    for (int x = 20; x < 620; ++x) bright += display_test::PixelAt(surface().Pixels(), x, y)[0] > 200;
  }
  EXPECT_GT(bright, 0);
  const std::vector<std::pair<int, int>> scrolls = {
      {platform::VK_PRIOR, end - page}, {platform::VK_UP, end - page - 1}, {platform::VK_DOWN, end - page},
      {platform::VK_HOME, 0},          {platform::VK_UP, 0},              {platform::VK_NEXT, page},
      {platform::VK_END, end},         {platform::VK_DOWN, end},
  };
  for (const auto& [key, top] : scrolls) {
    Key(key);
    EXPECT_EQ(vc.historyTop(), top) << key;
  }
  Wheel(2);
  EXPECT_EQ(vc.historyTop(), end - 6);
  Wheel(-1);
  Wheel(-1);
  EXPECT_TRUE(vc.historyOpen());
  Wheel(-1);
  EXPECT_FALSE(vc.historyOpen());
  EXPECT_EQ(Screen(), screen);
}

TEST_F(ComfortsTest, HistoryStaysShutOutsideTheStoryWaitsAndWithNothingToShowAndTheTitleForgetsIt) {
  Wheel(1);
  EXPECT_FALSE(vc.historyOpen());  // nothing read yet
  vc.StartText(Repeat(kA, 10), "", 0, 0);
  Wheel(1);
  EXPECT_FALSE(vc.historyOpen());  // the text is still running
  RevealAll();
  vc.SendMessage(WM_VC_SET_PHASE, SP_PHASE_TITLE);
  vc.WaitClick();
  Key(platform::VK_PRIOR);
  EXPECT_FALSE(vc.historyOpen());
  // A new story from the title starts a history of its own.
  EXPECT_TRUE(vc.history().empty());
}

TEST_F(ComfortsTest, AutoModeAdvancesAfterAPauseThatGrowsWithThePage) {
  EXPECT_GT(vc.AutoPause(40), vc.AutoPause(10));
  Key(kF2);
  ASSERT_TRUE(vc.autoMode());
  for (const int characters : {10, 40}) {
    ShowPage(Repeat(kA, characters));
    const std::int64_t start = NowMs();
    const int before = processor.Count(WM_SP_WAIT_DONE);
    RunUntil([&] { return processor.Count(WM_SP_WAIT_DONE) > before; });
    EXPECT_EQ(NowMs() - start, static_cast<std::int64_t>(vc.AutoPause(static_cast<std::size_t>(characters))));
  }
  const std::uint32_t atFull = vc.AutoPause(10);
  game.settings.comforts.AutoSpeed = 200;
  EXPECT_EQ(vc.AutoPause(10), 2 * atFull);
  EXPECT_TRUE(vc.autoMode());
}

TEST_F(ComfortsTest, AClickOrKeyEndsAutoModeWithoutAdvancing) {
  struct Ender {
    const char* what;
    std::function<void()> act;
    bool opensHistory;
  };
  const Ender enders[] = {
      {"click", [this] { Input(platform::WM_LBUTTONUP, 300, 400); }, false},
      {"right button", [this] { Input(platform::WM_RBUTTONUP, 300, 400); }, false},
      {"space", [this] { Key(platform::VK_SPACE); }, false},
      {"page up", [this] { Key(platform::VK_PRIOR); }, true},
  };
  for (const Ender& e : enders) {
    SCOPED_TRACE(e.what);
    Key(kF2);
    ShowPage(Repeat(kA, 10));
    const int before = processor.Count(WM_SP_WAIT_DONE);
    e.act();
    EXPECT_FALSE(vc.autoMode());
    EXPECT_EQ(vc.historyOpen(), e.opensHistory);
    if (vc.historyOpen()) Key(platform::VK_ESCAPE);
    RunFor(10000);
    EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), before);
    EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
    Input(platform::WM_LBUTTONUP, 300, 400);
    EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE), before + 1);
  }
}

TEST_F(ComfortsTest, SkipModeHurriesReadBlocksOnlyUnlessItSkipsAll) {
  struct Case {
    SkipMode mode;
    bool read;
    bool hurried;
  };
  const Case cases[] = {
      {SkipMode::Read, true, true},
      {SkipMode::Read, false, false},
      {SkipMode::All, false, true},
  };
  for (const Case& c : cases) {
    game.settings.comforts.Skip = c.mode;
    Key(kF3);
    ASSERT_TRUE(vc.skipMode());
    vc.SetTextRead(c.read);
    vc.StartText(Repeat(kA, 10), "", 0, 0);
    EXPECT_EQ(vc.skipMode(), c.hurried);
    RunFor(31);
    EXPECT_EQ(vc.textTimerPeriod(), c.hurried ? 1u : 30u);
    RevealAll();
    const int before = processor.Count(WM_SP_WAIT_DONE);
    vc.WaitClick();
    queue().PumpPending();
    EXPECT_EQ(processor.Count(WM_SP_WAIT_DONE) - before, c.hurried ? 1 : 0);
    if (vc.GetVCPhase() == VC_PHASE_WAIT_CLICK) Input(platform::WM_LBUTTONUP, 300, 400);
    if (vc.skipMode()) Key(kF3);
  }
}

TEST_F(ComfortsTest, TheModesMarkStandsOverTheWindowWhileAModeIsOnAndGoesLeavingItAsItWas) {
  struct Case {
    const char* what;
    std::vector<int> onKeys;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"auto, ended by a click", {kF2}, [this] { Input(platform::WM_LBUTTONUP, 300, 400); }},
      {"skip, ended by F3", {kF3}, [this] { Key(kF3); }},
      {"both, ended one after the other", {kF3, kF2}, [this] { Key(kF2); Key(kF3); }},
  };
  // Where the window shows something other than its pixels: columns and rows, inclusive.
  struct Area {
    int left = 640, top = 480, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
  };
  const auto marked = [this] {
    Area a;
    const platform::PixelView pixels = surface().Pixels();
    const platform::PixelView shown = surface().Shown();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (display_test::PixelAt(pixels, x, y) == display_test::PixelAt(shown, x, y)) continue;
        a = {std::min(a.left, x), std::min(a.top, y), std::max(a.right, x), std::max(a.bottom, y)};
      }
    }
    return a;
  };
  ShowPage(Repeat(kA, 5));
  const std::vector<std::uint8_t> pixels = Shown();
  const std::vector<std::uint8_t> screen = Screen();
  ASSERT_TRUE(marked().empty());
  int bothWidth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int key : c.onKeys) Key(key);
    ASSERT_TRUE(vc.autoMode() || vc.skipMode());
    // A small mark in the top-right corner, over the window only: its pixels, and the screen
    // picture that saves and captures are made from, stay as they were.
    const Area a = marked();
    ASSERT_FALSE(a.empty());
    EXPECT_GT(a.left, 500);
    EXPECT_LT(a.bottom, 50);
    EXPECT_GE(a.right, 620);
    if (c.onKeys.size() == 2) bothWidth = a.right - a.left;
    EXPECT_EQ(Shown(), pixels);
    EXPECT_EQ(Screen(), screen);
    c.end();
    EXPECT_FALSE(vc.autoMode() || vc.skipMode());
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(Shown(), pixels);
    EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
  }
  // Both modes are named at once.
  EXPECT_GT(bothWidth, 100);

  // The history covers the mark while it is open, and gives it back as it closes.
  Key(kF3);
  const std::vector<std::uint8_t> withMark = [this] {
    const platform::PixelView v = surface().Shown();
    return std::vector<std::uint8_t>(v.bits, v.bits + static_cast<std::size_t>(v.stride) * v.height);
  }();
  Key(platform::VK_PRIOR);
  ASSERT_TRUE(vc.historyOpen());
  EXPECT_TRUE(marked().empty());
  Key(platform::VK_ESCAPE);
  EXPECT_FALSE(marked().empty());
  EXPECT_TRUE(std::equal(withMark.begin(), withMark.end(), surface().Shown().bits));

  // Unread text ends the skip mode, and its mark with it.
  vc.SetTextRead(false);
  Input(platform::WM_LBUTTONUP, 300, 400);
  vc.StartText(Repeat(kI, 5), "", 0, 0);
  EXPECT_FALSE(vc.skipMode());
  EXPECT_TRUE(marked().empty());
}
