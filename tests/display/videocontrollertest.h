// A created display window on the null backend with a processor that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "display/videocontroller.h"
#include "platform/null/nullwindowsurface.h"
#include "scenario/processormessages.h"
#include "support/testgame.h"

namespace display_test {

// Stands in for the processor window: keeps every message it receives.
class RecordingWindow final : public platform::Window {
 public:
  using platform::Window::Window;
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    received.push_back({this, msg, wParam, lParam});
    return 0;
  }
  int Count(std::uint32_t msg) const {
    int n = 0;
    for (const platform::Message& m : received) n += m.msg == msg ? 1 : 0;
    return n;
  }
  std::vector<platform::Message> received;
};

class DisplayWindowTest : public ::testing::Test {
 protected:
  explicit DisplayWindowTest(std::string_view cfg = "[Debug]\r\nDebugMode=1\r\n") : game(cfg) {
    CLogPane::Instance().SetEcho(false);
    CLogPane::Instance().Clear();
  }
  ~DisplayWindowTest() override {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }
  void SetUp() override { ASSERT_EQ(vc.Create(processor), 1); }

  platform::NullWindowSurface& surface() { return static_cast<platform::NullWindowSurface&>(vc.surface()); }
  platform::MessageQueue& queue() { return game.backend.queue(); }
  std::int64_t NowMs() { return game.backend.clock().NowMicros() / 1000; }
  // Runs the loop on virtual time until done() or `ms` pass.
  bool RunUntil(const std::function<bool()>& done, std::int64_t ms = 60000) { return queue().RunUntil(done, ms * 1000); }
  void RunFor(std::int64_t ms) { queue().RunUntil([] { return false; }, ms * 1000); }
  // Queues a mouse or key message for the display window and handles everything queued.
  void Input(std::uint32_t msg, int x = 0, int y = 0, platform::WPARAM wParam = 0) {
    queue().Post(&vc, msg, wParam, platform::MakeLParam(x, y));
    queue().PumpPending();
  }
  void Key(int virtualKey) { Input(platform::WM_KEYDOWN, 0, 0, static_cast<platform::WPARAM>(virtualKey)); }
  void EnterStory() { vc.SendMessage(WM_VC_SET_PHASE, SP_PHASE_SCENARIO); }
  // Reveals the running block to its end; returns (time ms, pen x, pen y) of every character.
  struct Tick {
    std::int64_t ms;
    int x;
    int y;
  };
  std::vector<Tick> RevealAll() {
    std::vector<Tick> ticks;
    while (vc.textTimerRunning()) {
      const std::size_t before = vc.remainingText().size();
      RunUntil([&] { return vc.remainingText().size() != before || !vc.textTimerRunning(); }, 10000);
      if (vc.remainingText().size() != before) ticks.push_back({NowMs(), vc.penX(), vc.penY()});
    }
    queue().PumpPending();
    return ticks;
  }
  std::string LogText() const { return CLogPane::Instance().text(); }

  testing_support::TestGame game;
  RecordingWindow processor{game.backend.queue()};
  CVideoController vc{game.context()};
};

// Shift-JIS text of n copies of a double-byte character.
inline std::string Repeat(std::string_view ch, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ch;
  return s;
}
inline constexpr std::string_view kA = "\x82\xa0";  // あ

}  // namespace display_test
