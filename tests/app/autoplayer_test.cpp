// The self-playing display: forwarding, the input it gives, and the end it finds.
#include <gtest/gtest.h>

#include <set>

#include "app/autoplayer.h"
#include "platform/messagequeue.h"
#include "platform/null/nullbackend.h"
#include "scenario/processormessages.h"
#include "scenario/silentdisplay.h"

namespace {

using namespace platform;

// Puts a CAutoPlayer in front of a display that only takes notes, then checks what it passes on
// and what input it gives in the player's place. One null backend supplies the queue shared by the
// display window and a second Recorder in the processor's role. Operations land as text in
// FakeDisplay::calls, while messages that reach a window land in Recorder::seen. Posted messages
// wait on the queue, so a test either takes them off with Drain to look at them or pumps the queue
// to have them delivered.
class Recorder final : public Window {
 public:
  explicit Recorder(MessageQueue& q) : Window(q) {}
  LRESULT WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back({this, msg, wParam, lParam});
    // An unusual answer, so that the title test can tell the window's own result from a default 0
    // when it comes back through the autoplayer.
    return msg == WM_VC_SET_PHASE ? 77 : 0;
  }
  std::vector<Message> seen;
};

// A display that only notes which operations reached it.
class FakeDisplay final : public CSilentDisplay {
 public:
  explicit FakeDisplay(MessageQueue& q) : CSilentDisplay(q), window(q) {}
  Window& DisplayWindow() override { return window; }
  VC_PhaseValue GetVCPhase() const override { return VC_PHASE_CHOICE; }
  void ResetScene() override { calls.push_back("ResetScene"); }
  // The results -1 and -10 differ from the 0 that Note gives by default; a forwarder that dropped
  // the result would be noticed.
  int ShowBackground(const std::string& n, const std::string& e) override { return Note("ShowBackground " + n + " " + e, -1); }
  int ShowCharacter(const std::string& n, const std::string& p, const std::string& c, const std::string& e) override {
    return Note("ShowCharacter " + n + " " + p + " " + c + " " + e, -10);
  }
  int ClearAllCharacters(const std::string& e) override { return Note("ClearAllCharacters " + e); }
  int ClearCharacter(const std::string& n, const std::string& e) override { return Note("ClearCharacter " + n + " " + e); }
  int ShowEventCG(const std::string& n, const std::string& e) override { return Note("ShowEventCG " + n + " " + e); }
  int LoadLayerPicture(int slot, const std::string& n) override { return Note("LoadLayerPicture " + std::to_string(slot) + " " + n); }
  void SetSceneKind(SceneKind kind) override { Note("SetSceneKind " + std::to_string(kind)); }
  int FadeIn() override { return Note("FadeIn"); }
  int FadeOut() override { return Note("FadeOut"); }
  int FadeOutWhite() override { return Note("FadeOutWhite"); }
  int Overlap() override { return Note("Overlap"); }
  int Flip() override { return Note("Flip"); }
  void StartText(const std::string& t, const std::string& s, int nb, int tag) override {
    Note("StartText " + t + " " + s + " " + std::to_string(nb) + " " + std::to_string(tag));
  }
  void WaitClick() override { Note("WaitClick"); }
  void ClearChoices() override { Note("ClearChoices"); }
  void AddChoice(const std::string& t) override { Note("AddChoice " + t); }
  void ShowChoices() override { Note("ShowChoices"); }
  void SetOutputMode(OutputMode m) override { Note("SetOutputMode " + std::to_string(m)); }
  void SetSpeedOverride(int ms, bool on) override { Note("SetSpeedOverride " + std::to_string(ms) + " " + std::to_string(on)); }
  int PlayMovie(const std::string& f) override { return Note("PlayMovie " + f, -1); }
  void StopMovie() override { Note("StopMovie"); }
  void RestoreScreenAfterMovie() override { Note("RestoreScreenAfterMovie"); }

  // Callers join the arguments with single spaces, so an empty argument shows up as two spaces in
  // a row, as in the expected "ShowCharacter AOI SMILE  ORVEX_DEF_WIPE_GRID".
  int Note(const std::string& call, int result = 0) {
    calls.push_back(call);
    return result;
  }
  Recorder window;
  std::vector<std::string> calls;
};

// Members are built in the order they are declared, so backend must stay first: the display and
// the processor take its queue in their constructors. GoogleTest makes a new fixture for each
// test, which starts with empty notes and an empty queue.
struct AutoPlay : testing::Test {
  NullBackend backend;
  FakeDisplay display{backend.queue()};
  Recorder processor{backend.queue()};

  // The messages queued for the display window and the processor, in order, taken off the queue.
  std::vector<Message> Drain() {
    // Messages drained here do not show up in Recorder::seen; a test that wants them delivered
    // calls PumpPending instead.
    std::vector<Message> out;
    Message m;
    while (backend.queue().Peek(&m, nullptr, 0, 0, true)) out.push_back(m);
    return out;
  }
  // Goes through the autoplayer and not straight to the display, because the autoplayer has to see
  // the lines to choose among them. With n = 0 the list is shown empty.
  void Offer(CAutoPlayer& a, int n) {
    a.ClearChoices();
    for (int i = 0; i < n; ++i) a.AddChoice("C" + std::to_string(i));
    a.ShowChoices();
  }
};

TEST_F(AutoPlay, ForwardsEveryOperationWithItsResult) {
  CAutoPlayer a(display, processor, std::nullopt);
  EXPECT_EQ(a.ShowBackground("BG01", "ORVEX_DEF_WIPE_STRIPE_PROG_LR"), -1);
  EXPECT_EQ(a.ShowCharacter("AOI", "SMILE", "", "ORVEX_DEF_WIPE_GRID"), -10);
  EXPECT_EQ(a.PlayMovie("OP.MPG"), -1);
  // FakeDisplay reports VC_PHASE_CHOICE at all times, and 3 is its number.
  EXPECT_EQ(a.GetVCPhase(), 3);
  a.StartText("text", "name", 1, 0);
  a.SetSpeedOverride(30, true);
  a.LoadLayerPicture(1, "EV01");
  a.ResetScene();
  const std::vector<std::string> expected = {"ShowBackground BG01 ORVEX_DEF_WIPE_STRIPE_PROG_LR",
                                             "ShowCharacter AOI SMILE  ORVEX_DEF_WIPE_GRID",
                                             "PlayMovie OP.MPG",
                                             "StartText text name 1 0",
                                             "SetSpeedOverride 30 1",
                                             "LoadLayerPicture 1 EV01",
                                             "ResetScene"};
  EXPECT_EQ(display.calls, expected);
  EXPECT_TRUE(Drain().empty());  // nothing but waits and choices causes input
}

TEST_F(AutoPlay, AnswersAClickWaitWithEnter) {
  CAutoPlayer a(display, processor, std::nullopt);
  a.WaitClick();
  EXPECT_EQ(display.calls.back(), "WaitClick");
  const std::vector<Message> m = Drain();
  // ASSERT and not EXPECT: the lines below index into the vector, which must not happen when it is
  // too short.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].window, &display.window);
  EXPECT_EQ(m[0].msg, WM_KEYDOWN);
  EXPECT_EQ(m[0].wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(m[1].msg, WM_KEYUP);
  EXPECT_EQ(a.waitsAnswered(), 1);
}

TEST_F(AutoPlay, PointsAtTheFirstChoiceAndClicksIt) {
  CAutoPlayer a(display, processor, std::nullopt);
  Offer(a, 3);
  EXPECT_EQ(display.calls.back(), "ShowChoices");
  const std::vector<Message> m = Drain();
  ASSERT_EQ(m.size(), 3u);
  const auto [x, y] = CAutoPlayer::ChoicePoint(0);
  EXPECT_EQ(m[0].msg, WM_MOUSEMOVE);
  EXPECT_EQ(m[1].msg, WM_LBUTTONDOWN);
  EXPECT_EQ(m[2].msg, WM_LBUTTONUP);
  for (const Message& msg : m) {
    EXPECT_EQ(msg.window, &display.window);
    // Move, press and release all carry the same point, packed with x in the low word and y in the
    // high word.
    EXPECT_EQ(msg.lParam, MakeLParam(x, y));
  }
  // Each line's point lies inside that line of the message window (top 310, 25 high).
  for (int i = 0; i < 9; ++i) {
    const int py = CAutoPlayer::ChoicePoint(i).second;
    EXPECT_GE(py, 310 + i * 25);
    EXPECT_LT(py, 310 + (i + 1) * 25);
  }
}

TEST_F(AutoPlay, ASeedPicksAtRandomTheSameWayEachRun) {
  const auto picks = [&](std::uint32_t seed) {
    // A new autoplayer for each run starts the random sequence again from the seed; sharing one
    // would make the second run continue the first.
    CAutoPlayer a(display, processor, seed);
    std::vector<int> lines;
    for (int round = 0; round < 40; ++round) {
      Offer(a, 3);
      const std::vector<Message> m = Drain();
      // Message 2 is the button release. Its y turns back into a line number by whole division: a
      // y of 340 gives 30 / 25 = 1. The checked at() is used because the ASSERT macros cannot
      // stand in a lambda that returns a value.
      lines.push_back((HiWord(m.at(2).lParam) - 310) / 25);
    }
    return lines;
  };
  const std::vector<int> first = picks(7);
  EXPECT_EQ(first, picks(7));
  EXPECT_NE(first, picks(8));
  // Forty rounds over three lines must reach each line at least once. The seed is fixed, so the
  // outcome is the same on each run and not a matter of luck.
  const std::set<int> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct, (std::set<int>{0, 1, 2}));
}

TEST_F(AutoPlay, AnEmptyChoiceListEndsTheProgram) {
  CAutoPlayer a(display, processor, std::nullopt);
  Offer(a, 0);
  const std::vector<Message> m = Drain();
  ASSERT_EQ(m.size(), 1u);
  // The close goes to the processor, whereas clicks and keys go to the display window.
  EXPECT_EQ(m[0].window, &processor);
  EXPECT_EQ(m[0].msg, WM_CLOSE);
}

TEST_F(AutoPlay, ClosesOnceWhenTheStoryReturnsToTheTitle) {
  CAutoPlayer a(display, processor, std::nullopt);
  // The autoplayer hands out a window of its own in place of the display's, which lets it watch
  // the phase messages on their way through.
  Window& shown = a.DisplayWindow();
  EXPECT_NE(&shown, &display.window);
  // The logo and the title before any story are passed through without an end; on the title
  // the autoplayer chooses start.
  EXPECT_EQ(shown.SendMessage(WM_VC_SET_PHASE, 21), 77);
  EXPECT_TRUE(Drain().empty());
  shown.SendMessage(WM_VC_SET_PHASE, 23);
  const std::vector<Message> start = Drain();
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].window, &display.window);
  EXPECT_EQ(start[0].msg, WM_COMMAND);
  EXPECT_EQ(start[0].wParam, 12289u);
  // Phase 11 between the two title phases makes the difference: the first 23 brought a start
  // command, the one after it brings the close.
  shown.SendMessage(WM_VC_SET_PHASE, 11);
  shown.SendMessage(WM_VC_SET_PHASE, 23);
  // The title phase comes a second time, now posted, and must not cause a second close. Pumping
  // delivers what is still queued, which is why the close is looked for in processor.seen and not
  // with Drain.
  shown.PostMessage(WM_VC_SET_PHASE, 23);
  backend.queue().PumpPending();
  ASSERT_EQ(processor.seen.size(), 1u);
  EXPECT_EQ(processor.seen[0].msg, WM_CLOSE);
  std::vector<WPARAM> phases;
  for (const Message& m : display.window.seen) phases.push_back(m.wParam);
  // Each phase still reaches the real window, in order, the repeated 23 included.
  EXPECT_EQ(phases, (std::vector<WPARAM>{21, 23, 11, 23, 23}));
}

}  // namespace
