// The queue's ordering, removal, timers and loop on virtual time.
#include "platform/messagequeue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/window.h"

namespace {

using platform::Message;
using platform::MessageQueue;
using platform::VirtualClock;

// Recorder windows log each message they get with its wParam and the queue clock's time, and the
// tests read that log after pumping or running the queue. A sent message reaches WindowProc at
// once, while posted ones and timer messages wait for the queue. Most tests use a VirtualClock,
// which makes the logged times exact; the last one uses the real clock and can check only a lower
// bound.
constexpr std::uint32_t kStep = platform::WM_USER + 1;
constexpr std::uint32_t kOther = platform::WM_USER + 2;

struct Seen {
  std::uint32_t msg;
  platform::WPARAM w;
  std::int64_t at;
};

class Recorder : public platform::Window {
 public:
  explicit Recorder(MessageQueue& q) : platform::Window(q) {}
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM w, platform::LPARAM l) override {
    // The entry is logged before the hook runs, so a hook that looks at seen.size() already counts
    // the message in hand.
    seen.push_back({msg, w, queue().clock().NowMicros()});
    if (onMessage) onMessage(msg, w);
    // The sum shows that both parameters went in and the result came back: 40 and 2 give 42.
    return static_cast<platform::LRESULT>(w + static_cast<platform::WPARAM>(l));
  }
  std::vector<Seen> seen;
  std::function<void(std::uint32_t, platform::WPARAM)> onMessage;
};

TEST(MessageQueue, SendRunsAtOnceAheadOfPostedMessages) {
  VirtualClock clock;
  MessageQueue q(clock);
  Recorder w(q);
  w.PostMessage(kOther, 1);
  EXPECT_EQ(w.SendMessage(kStep, 40, 2), 42);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_EQ(w.seen[0].msg, kStep);
  EXPECT_EQ(q.PumpPending(), 1u);
  EXPECT_EQ(w.seen[1].msg, kOther);
}

TEST(MessageQueue, RemoveTakesOnlyThatWindowsRangeAndKeepsOrder) {
  VirtualClock clock;
  MessageQueue q(clock);
  Recorder a(q), b(q);
  a.PostMessage(kStep, 1);
  b.PostMessage(kStep, 2);
  a.PostMessage(kOther, 3);
  a.PostMessage(kStep, 4);
  // The run loop's rule: remove every queued step, then post exactly one.
  EXPECT_EQ(q.Remove(&a, kStep, kStep), 2u);
  // Only message 3 is left for this window after the removal, so step 5 queues behind it. Window
  // b's step has the same number and must survive.
  a.PostMessage(kStep, 5);
  q.PumpPending();
  ASSERT_EQ(a.seen.size(), 2u);
  EXPECT_EQ(a.seen[0].w, 3u);
  EXPECT_EQ(a.seen[1].w, 5u);
  ASSERT_EQ(b.seen.size(), 1u);
  EXPECT_EQ(b.seen[0].w, 2u);
}

TEST(MessageQueue, PeekFiltersByWindowAndRange) {
  VirtualClock clock;
  MessageQueue q(clock);
  Recorder a(q), b(q);
  b.PostMessage(kStep, 1);
  a.PostMessage(kOther, 2);
  a.PostMessage(kStep, 3);
  Message m;
  // The last argument is false, so message 3 stays in the queue. The two messages ahead of it are
  // passed over, one for its window and one for its number.
  ASSERT_TRUE(q.Peek(&m, &a, kStep, kStep, false));
  EXPECT_EQ(m.wParam, 3u);
  // A null window and the range 0 to 0 filter nothing, so the oldest message, b's step, comes out.
  // It is removed this time, which leaves b with nothing for the next peek.
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_FALSE(q.Peek(&m, &b, 0, 0, false));
}

TEST(MessageQueue, TimersFireOnVirtualTimeAtAFixedRate) {
  VirtualClock clock;
  MessageQueue q(clock);
  Recorder w(q);
  w.SetTimer(7, 30);
  w.onMessage = [&](std::uint32_t msg, platform::WPARAM) {
    // The timer is stopped from inside its own fifth message, which must leave no further tick
    // behind.
    if (msg == platform::WM_TIMER && w.seen.size() == 5) w.KillTimer(7);
  };
  EXPECT_TRUE(q.RunUntil([&] { return w.seen.size() == 5; }, 10'000'000));
  for (std::size_t i = 0; i < w.seen.size(); ++i) {
    EXPECT_EQ(w.seen[i].msg, platform::WM_TIMER);
    EXPECT_EQ(w.seen[i].w, 7u);
    // The first tick comes after one full period and later ones do not drift: 30,000, 60,000 and
    // so on up to 150,000 microseconds.
    EXPECT_EQ(w.seen[i].at, static_cast<std::int64_t>(i + 1) * 30'000);
  }
  EXPECT_EQ(q.NextTimerDue(), -1);
}

TEST(MessageQueue, OnlyOneTimerMessageIsPendingAtATime) {
  VirtualClock clock;
  MessageQueue q(clock);
  Recorder w(q);
  w.SetTimer(1, 10);
  clock.AdvanceMicros(100'000);  // ten periods pass with nobody pumping
  // Missed periods are not made up: ten of them give one message.
  q.PumpPending();
  EXPECT_EQ(w.seen.size(), 1u);
}

TEST(MessageQueue, ADestroyedWindowGetsNothing) {
  VirtualClock clock;
  MessageQueue q(clock);
  std::vector<Seen>* log = nullptr;
  {
    // The window leaves this block with a posted message and a running timer. Both must go with
    // it, or the pump below would call into a destroyed object.
    Recorder w(q);
    log = &w.seen;
    w.PostMessage(kStep);
    w.SetTimer(1, 10);
  }
  clock.AdvanceMicros(50'000);
  EXPECT_EQ(q.PumpPending(), 0u);
  EXPECT_EQ(q.NextTimerDue(), -1);
  (void)log;
}

TEST(MessageQueue, RunEndsWithTheQuitCodeAndPostsFromOtherThreadsArrive) {
  VirtualClock clock;
  MessageQueue q(clock);
  Recorder w(q);
  w.onMessage = [&](std::uint32_t msg, platform::WPARAM v) {
    // The value 99 is the last one posted. Posts from one thread keep their order, so the other 99
    // have been handled by the time the quit is asked for.
    if (msg == kStep && v == 99) q.PostQuit(3);
  };
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) w.PostMessage(kStep, static_cast<platform::WPARAM>(i));
  });
  // Run can start before the other thread has posted anything, so an empty queue must make it wait
  // and not return.
  EXPECT_EQ(q.Run(), 3);
  other.join();
  ASSERT_EQ(w.seen.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(w.seen[i].w, i);
}

TEST(MessageQueue, RealClockTimerWaitsInsteadOfSpinning) {
  platform::RealClock clock;
  MessageQueue q(clock);
  Recorder w(q);
  w.SetTimer(1, 20);
  EXPECT_TRUE(q.RunUntil([&] { return !w.seen.empty(); }, 2'000'000));
  EXPECT_GE(w.seen[0].at, 20'000);
}

}  // namespace
