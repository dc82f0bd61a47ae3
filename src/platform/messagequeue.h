// The UI thread's message queue and timers: the one place every outside event enters the engine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"

namespace platform {

class Window;

struct Message {
  Window* window = nullptr;
  std::uint32_t msg = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// System events of a backend (SDL input, window events). The queue polls it before taking a
// message and waits on it when idle, so one wait serves both posted messages and input.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Turns pending system events into posted messages.
  virtual void PollEvents() = 0;
  // Blocks until a system event arrives, Wake() is called or timeoutMs passes (-1: no timeout).
  virtual void WaitEvents(int timeoutMs) = 0;
  // Any thread: ends a WaitEvents early.
  virtual void Wake() = 0;
};

class MessageQueue {
 public:
  explicit MessageQueue(Clock& clock);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  Clock& clock() const { return clock_; }
  void SetEventSource(EventSource* source);
  EventSource* eventSource() const;

  // Any thread: appends a message. A null window is a thread message (WM_QUIT).
  void Post(Window* window, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // UI thread: calls the window's WindowProc at once, ahead of everything queued.
  LRESULT Send(Window* window, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Removes every queued message of `window` (null: of any window) numbered first..last. Like
  // Peek, it first turns the system events that have happened into messages.
  std::size_t Remove(Window* window, std::uint32_t first, std::uint32_t last);
  // Looks at (and with remove, takes) the first queued message that matches, as PeekMessage does;
  // first = last = 0 matches every number. Due timers are queued first.
  bool Peek(Message* out, Window* window, std::uint32_t first, std::uint32_t last, bool remove);
  void PostQuit(int exitCode);

  // Hands the message to its window (a timer message clears its timer's pending mark).
  void Dispatch(const Message& m);
  // Dispatches the next message; false when none is queued. Never waits.
  bool PumpOne();
  // Dispatches until the queue is empty; returns how many. Never waits and never moves time.
  std::size_t PumpPending();
  // The message loop: runs until WM_QUIT and returns its exit code. When idle it waits for the
  // next timer, post or system event; on a virtual clock it jumps to the next timer instead.
  int Run();
  // Runs the loop until done() holds, WM_QUIT arrives or `timeoutMicros` of clock time pass;
  // returns done(). Tests step the engine with it.
  bool RunUntil(const std::function<bool()>& done, std::int64_t timeoutMicros);
  bool QuitPosted() const;
  int ExitCode() const;

  // `background`: see Window::SetBackgroundTimer.
  void SetTimer(Window* window, std::uintptr_t id, std::uint32_t ms, bool background = false);
  void KillTimer(Window* window, std::uintptr_t id);
  // Forgets every queued message and timer of a window that goes away.
  void ForgetWindow(Window* window);
  // Time of the next timer in clock microseconds, or -1 when no timer runs.
  std::int64_t NextTimerDue() const;
  // On a virtual clock, called when the loop is idle with nothing queued and no timer but
  // background ones: only outside input (another thread's post) can make anything happen now.
  void SetStallHandler(std::function<void()> handler);

 private:
  struct Timer {
    Window* window;
    std::uintptr_t id;
    std::int64_t periodMicros;
    std::int64_t due;
    bool pending;  // a WM_TIMER of this timer is queued and not yet dispatched
    bool background;
  };

  void QueueDueTimers();  // mutex held
  void PollSource();      // mutex not held
  // One turn of the loop: dispatch one message, or wait until something can be dispatched.
  // Returns false when WM_QUIT has been taken or `deadline` (clock micros, -1 none) is reached.
  bool Step(std::int64_t deadline);
  void WaitIdle(std::int64_t deadline);

  Clock& clock_;
  EventSource* source_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Message> queue_;
  std::vector<Timer> timers_;
  std::function<void()> onStall_;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace platform
