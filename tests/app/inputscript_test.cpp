// The --input format and its replay on virtual time.
#include <gtest/gtest.h>

#include "app/inputscript.h"
#include "platform/messagequeue.h"
#include "platform/null/nullbackend.h"

namespace {

using namespace platform;

TEST(InputScript, EventsExpandToTheMessagesOfThePlayer) {
  const InputScript s = ParseInputScript(
      "# a comment line\n"
      "100 click 320 400   # trailing comment\r\n"
      "\n"
      "+50 KEY return\n"
      "150 keydown ctrl\n"
      "+0 keyup 17\n"
      "200 rclick 0 479\n"
      "210 move 639 0\n"
      "220 char q\n"
      "230 syskey RETURN\n"
      "240 key f12\n"
      "250 wheel up\n"
      "+0 WHEEL down 3\n"
      "260 step left\n"
      "+0 STEP up\n"
      "+0 step Right\n"
      "+0 step down\n"
      "300 close\n");
  ASSERT_EQ(s.error, "");
  const LPARAM p = MakeLParam(320, 400);
  const std::vector<InputEvent> expected = {
      {100, WM_MOUSEMOVE, 0, p},
      {100, WM_LBUTTONDOWN, MK_LBUTTON, p},
      {100, WM_LBUTTONUP, 0, p},
      {150, WM_KEYDOWN, VK_RETURN, 1},
      {150, WM_KEYUP, VK_RETURN, 1},
      {150, WM_KEYDOWN, VK_CONTROL, 1},
      {150, WM_KEYUP, VK_CONTROL, 1},
      {200, WM_MOUSEMOVE, 0, MakeLParam(0, 479)},
      {200, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(0, 479)},
      {200, WM_RBUTTONUP, 0, MakeLParam(0, 479)},
      {210, WM_MOUSEMOVE, 0, MakeLParam(639, 0)},
      {220, WM_CHAR, 'q', 1},
      {230, WM_SYSKEYDOWN, VK_RETURN, 1},
      {230, WM_SYSKEYUP, VK_RETURN, 1},
      {240, WM_KEYDOWN, VK_F1 + 11, 1},
      {240, WM_KEYUP, VK_F1 + 11, 1},
      {250, WM_MOUSEWHEEL, WPARAM{120} << 16, 0},
      {250, WM_MOUSEWHEEL, WPARAM{0x10000 - 360} << 16, 0},
      {260, WM_POINTER_STEP, STEP_LEFT, 0},
      {260, WM_POINTER_STEP, STEP_UP, 0},
      {260, WM_POINTER_STEP, STEP_RIGHT, 0},
      {260, WM_POINTER_STEP, STEP_DOWN, 0},
      {300, WM_CLOSE, 0, 0, true},
  };
  EXPECT_EQ(s.events, expected);
}

TEST(InputScript, BadLinesAreReportedWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"click 1 2\n", "1: 'click' is no time"},
      {"10\n", "1: an event is missing"},
      {"10 click 1\n", "1: CLICK needs X and Y"},
      {"10 click 640 0\n", "1: X and Y must lie"},
      {"10 click -1 0\n", "1: X and Y must lie"},
      {"\n# c\n10 key F13\n", "3: unknown key 'F13'"},
      {"10 key 255\n", "1: unknown key"},
      {"10 char ab\n", "1: CHAR needs one printable"},
      {"10 close now\n", "1: CLOSE takes nothing"},
      {"10 jump\n", "1: unknown event 'jump'"},
      {"10 wheel\n", "1: WHEEL needs UP or DOWN"},
      {"10 wheel left\n", "1: WHEEL needs UP or DOWN"},
      {"10 wheel up 0\n", "1: WHEEL needs UP or DOWN"},
      {"10 wheel down 101\n", "1: WHEEL needs UP or DOWN"},
      {"10 wheel up 1 2\n", "1: WHEEL needs UP or DOWN"},
      {"10 step\n", "1: STEP needs LEFT, UP, RIGHT or DOWN"},
      {"10 step forward\n", "1: STEP needs LEFT, UP, RIGHT or DOWN"},
      {"10 step up 2\n", "1: STEP needs LEFT, UP, RIGHT or DOWN"},
      {"20 close\n10 close\n", "2: the time goes back"},
      {"4294967295 close\n+1 close\n", "2: the time is too far off"},
      {"-5 close\n", "1: '-5' is no time"},
  };
  for (const auto& [text, error] : cases) {
    const InputScript s = ParseInputScript(text);
    EXPECT_EQ(s.error.rfind(error, 0), 0u) << text << " gave '" << s.error << "'";
    EXPECT_TRUE(s.events.empty());
  }
}

// Records what reaches it, with the time it arrived.
class Recorder final : public Window {
 public:
  explicit Recorder(MessageQueue& q) : Window(q) {}
  LRESULT WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM) override {
    seen.push_back({queue().clock().TimeGetTime(), msg, wParam});
    // Posting the quit is what lets Run() return 0 in the replay test.
    if (msg == WM_CLOSE) queue().PostQuit(0);
    return 0;
  }
  struct Seen {
    std::uint32_t ms;
    std::uint32_t msg;
    WPARAM wParam;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
};

TEST(InputReplay, DeliversEachEventAtItsTime) {
  NullBackend backend;
  Recorder display(backend.queue()), program(backend.queue());
  Window* target = nullptr;  // the display appears only after the first event
  InputScript s = ParseInputScript("0 key space\n1500 key return\n+2500 char x\n5000 close\n");
  ASSERT_EQ(s.error, "");
  // The lambdas capture by reference, so the assignment to target below is seen by later events.
  CInputReplay replay(backend.queue(), s.events, [&] { return target; }, [&] { return &program; });
  target = &display;
  EXPECT_EQ(backend.queue().Run(), 0);
  EXPECT_TRUE(replay.finished());
  // The space key due at 0 ms is absent: target was still null, and the event is dropped, not held
  // back. The x arrives at 1500 + 2500 = 4000.
  const std::vector<Recorder::Seen> expected = {
      {1500, WM_KEYDOWN, VK_RETURN}, {1500, WM_KEYUP, VK_RETURN}, {4000, WM_CHAR, 'x'}};
  EXPECT_EQ(display.seen, expected);
  // The close goes to the second window, not the display. The assertion also guards the index
  // below.
  ASSERT_EQ(program.seen.size(), 1u);
  EXPECT_EQ(program.seen[0], (Recorder::Seen{5000, WM_CLOSE, 0}));
}

// Keys go down and up for the engine's key-state checks as their messages go out: Control held by
// keydown stays held until its keyup.
TEST(InputReplay, HoldsKeysFromTheirKeydownToTheirKeyup) {
  NullBackend backend;
  Recorder display(backend.queue()), program(backend.queue());
  InputScript s = ParseInputScript("100 keydown control\n200 key return\n900 keyup control\n1000 close\n");
  ASSERT_EQ(s.error, "");
  std::vector<std::pair<std::uint32_t, std::pair<int, bool>>> held;
  CInputReplay replay(backend.queue(), s.events, [&] { return &display; }, [&] { return &program; },
                      [&](int vk, bool down) { held.push_back({backend.queue().clock().TimeGetTime(), {vk, down}}); });
  EXPECT_EQ(backend.queue().Run(), 0);
  const decltype(held) expected = {{100, {VK_CONTROL, true}},
                                   {200, {VK_RETURN, true}},
                                   {200, {VK_RETURN, false}},
                                   {900, {VK_CONTROL, false}}};
  EXPECT_EQ(held, expected);
}

}  // namespace
