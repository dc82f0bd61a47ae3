// The message queue, its timers and the base window.
#include "platform/messagequeue.h"

#include <algorithm>
#include <chrono>

#include "platform/window.h"

namespace platform {

// ---- Window ----

Window::Window(MessageQueue& queue) : queue_(queue) {}
// Takes this window's messages and timers out of the queue, so nothing is dispatched to a dead
// pointer later. The queue must therefore outlive its windows.
Window::~Window() { queue_.ForgetWindow(this); }
LRESULT Window::WindowProc(std::uint32_t, WPARAM, LPARAM) { return 0; }
void Window::PostMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) { queue_.Post(this, msg, wParam, lParam); }
LRESULT Window::SendMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  return queue_.Send(this, msg, wParam, lParam);
}
void Window::SetTimer(std::uintptr_t id, std::uint32_t ms) { queue_.SetTimer(this, id, ms); }
void Window::SetBackgroundTimer(std::uintptr_t id, std::uint32_t ms) { queue_.SetTimer(this, id, ms, true); }
void Window::KillTimer(std::uintptr_t id) { queue_.KillTimer(this, id); }

// ---- MessageQueue ----

MessageQueue::MessageQueue(Clock& clock) : clock_(clock) {}
MessageQueue::~MessageQueue() = default;

void MessageQueue::SetEventSource(EventSource* source) {
  std::lock_guard lock(mutex_);
  source_ = source;
}

EventSource* MessageQueue::eventSource() const {
  std::lock_guard lock(mutex_);
  return source_;
}

// WM_QUIT sets quit_ and the exit code at once, so QuitPosted() is already true while the message
// still waits behind others in the queue.
void MessageQueue::Post(Window* window, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  EventSource* source;
  {
    std::lock_guard lock(mutex_);
    if (msg == WM_QUIT) {
      quit_ = true;
      exitCode_ = static_cast<int>(wParam);
    }
    queue_.push_back({window, msg, wParam, lParam});
    // The source is copied under the lock but woken after it is released. The loop may be sleeping
    // on wake_ or inside the source, so both are signalled.
    source = source_;
  }
  wake_.notify_one();
  if (source) source->Wake();
}

// Takes no lock, so the handler is free to post messages or change timers.
LRESULT MessageQueue::Send(Window* window, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  return window ? window->WindowProc(msg, wParam, lParam) : 0;
}

// PollEvents runs without the mutex because it delivers its events through Post, which locks the
// same non-recursive mutex.
void MessageQueue::PollSource() {
  EventSource* source;
  {
    std::lock_guard lock(mutex_);
    source = source_;
  }
  if (source) source->PollEvents();
}

std::size_t MessageQueue::Remove(Window* window, std::uint32_t first, std::uint32_t last) {
  // Input that has happened is in the queue before anything is taken out of it.
  PollSource();
  std::lock_guard lock(mutex_);
  const auto matches = [&](const Message& m) {
    // WM_QUIT is kept even when the range covers it, so clearing a queue cannot cancel the end of
    // the program.
    return (window == nullptr || m.window == window) && m.msg >= first && m.msg <= last && m.msg != WM_QUIT;
  };
  // A timer whose WM_TIMER is taken out must lose its pending mark too; otherwise QueueDueTimers
  // would take the message as still queued and never queue another.
  for (Timer& t : timers_) {
    if (t.pending && (window == nullptr || t.window == window) && WM_TIMER >= first && WM_TIMER <= last) t.pending = false;
  }
  const auto it = std::remove_if(queue_.begin(), queue_.end(), matches);
  const auto removed = static_cast<std::size_t>(queue_.end() - it);
  queue_.erase(it, queue_.end());
  return removed;
}

// Searches the queue from the oldest message, so a match may be taken from behind others that
// stay. Unlike PumpOne, it can also take WM_QUIT.
bool MessageQueue::Peek(Message* out, Window* window, std::uint32_t first, std::uint32_t last, bool remove) {
  PollSource();
  std::lock_guard lock(mutex_);
  QueueDueTimers();
  const bool anyNumber = first == 0 && last == 0;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (window != nullptr && it->window != window) continue;
    if (!anyNumber && (it->msg < first || it->msg > last)) continue;
    if (out) *out = *it;
    if (remove) {
      if (it->msg == WM_TIMER) {
        for (Timer& t : timers_) {
          if (t.window == it->window && t.id == it->wParam) t.pending = false;
        }
      }
      queue_.erase(it);
    }
    return true;
  }
  return false;
}

void MessageQueue::PostQuit(int exitCode) { Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// The lock ends before WindowProc is called, since handlers post and set timers. The pending mark
// is cleared first, so the timer can be queued again while its own handler is still running.
void MessageQueue::Dispatch(const Message& m) {
  if (m.msg == WM_TIMER && m.window) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.window == m.window && t.id == m.wParam; });
    if (it == timers_.end()) return;  // killed after it was queued
    it->pending = false;
  }
  if (m.window) m.window->WindowProc(m.msg, m.wParam, m.lParam);
}

bool MessageQueue::PumpOne() {
  PollSource();
  Message m;
  {
    std::lock_guard lock(mutex_);
    QueueDueTimers();
    // WM_QUIT stays queued so the loop that owns it sees it.
    if (queue_.empty() || queue_.front().msg == WM_QUIT) return false;
    m = queue_.front();
    queue_.pop_front();
  }
  Dispatch(m);
  return true;
}

// Also stops when WM_QUIT reaches the front, leaving it and whatever is behind it queued.
std::size_t MessageQueue::PumpPending() {
  std::size_t n = 0;
  while (PumpOne()) ++n;
  return n;
}

void MessageQueue::QueueDueTimers() {
  const std::int64_t now = clock_.NowMicros();
  for (Timer& t : timers_) {
    if (t.due > now) continue;
    // At most one WM_TIMER per timer is queued, so a slow handler does not pile up ticks; the due
    // time still moves on below.
    if (!t.pending) {
      queue_.push_back({t.window, WM_TIMER, t.id, 0});
      t.pending = true;
    }
    // Keep a fixed rate; a timer that fell a whole period behind drops the missed ticks.
    t.due += t.periodMicros;
    // With a period of 16000 and due at 100000, a call at 105000 sets due to 116000. A call at
    // 140000 finds 116000 already past and sets 156000 instead.
    if (t.due <= now) t.due = now + t.periodMicros;
  }
}

std::int64_t MessageQueue::NextTimerDue() const {
  std::lock_guard lock(mutex_);
  std::int64_t next = -1;
  for (const Timer& t : timers_) {
    if (next < 0 || t.due < next) next = t.due;
  }
  return next;
}

void MessageQueue::SetStallHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  onStall_ = std::move(handler);
}

void MessageQueue::WaitIdle(std::int64_t deadline) {
  std::int64_t until = NextTimerDue();
  // Takes the earlier of the next timer and the deadline, where -1 means none: timer 5000 and
  // deadline 3000 give 3000.
  if (deadline >= 0 && (until < 0 || deadline < until)) until = deadline;
  if (clock_.IsVirtual()) {
    std::function<void()> onStall;
    {
      std::lock_guard lock(mutex_);
      // Background timers do not count as progress. A call with a deadline never stalls, because
      // reaching the deadline is itself an event.
      const bool progress = std::any_of(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.background; });
      if (queue_.empty() && !progress && deadline < 0) onStall = onStall_;
    }
    // The handler may post (a close); the loop then takes that instead of waiting.
    if (onStall) {
      // Called on a copy with the mutex released, since Post needs that mutex.
      onStall();
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) return;
    }
    if (until >= 0) {
      clock_.SleepUntilMicros(until);
      return;
    }
    // Nothing will happen on virtual time; only another thread can post. Wait a little in real time.
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue_.empty(); });
    return;
  }
  const std::int64_t now = clock_.NowMicros();
  // Rounds up to whole milliseconds: 1500 micros left give 2 ms. Rounding down would wake too
  // early and spin until the time came. A time already past gives 0.
  const int timeoutMs = until < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, (until - now + 999) / 1000));
  if (EventSource* source = source_) {
    source->WaitEvents(timeoutMs);
    return;
  }
  std::unique_lock lock(mutex_);
  // Tested before sleeping and after each wake-up, so a message posted just before the wait is not
  // missed and a spurious wake-up does not end it.
  const auto ready = [&] { return !queue_.empty(); };
  if (timeoutMs < 0) {
    wake_.wait(lock, ready);
  } else {
    wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
}

// True means the loop should go on, not that a message was dispatched.
bool MessageQueue::Step(std::int64_t deadline) {
  if (PumpOne()) return true;
  {
    std::lock_guard lock(mutex_);
    // PumpOne returns false both for an empty queue and for WM_QUIT at the front; this tells them
    // apart and takes the quit message.
    if (!queue_.empty() && queue_.front().msg == WM_QUIT) {
      queue_.pop_front();
      return false;
    }
  }
  // Reached only when nothing could be dispatched, so messages already queued are handled even
  // after the deadline.
  if (deadline >= 0 && clock_.NowMicros() >= deadline) return false;
  WaitIdle(deadline);
  return true;
}

int MessageQueue::Run() {
  while (Step(-1)) {
  }
  return ExitCode();
}

bool MessageQueue::RunUntil(const std::function<bool()>& done, std::int64_t timeoutMicros) {
  const std::int64_t deadline = clock_.NowMicros() + timeoutMicros;
  while (!done() && Step(deadline)) {
  }
  // Asked again because the last message dispatched may have met the condition just as the loop
  // ended.
  return done();
}

bool MessageQueue::QuitPosted() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

int MessageQueue::ExitCode() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

void MessageQueue::SetTimer(Window* window, std::uintptr_t id, std::uint32_t ms, bool background) {
  std::lock_guard lock(mutex_);
  // 0 ms becomes 1 ms, since a period of zero would leave the timer due at every check.
  const std::int64_t period = std::max<std::int64_t>(1, ms) * 1000;
  const std::int64_t due = clock_.NowMicros() + period;
  for (Timer& t : timers_) {
    // Setting an existing timer restarts its period from now. Its pending mark is kept, because a
    // WM_TIMER already queued stays there.
    if (t.window == window && t.id == id) {
      t.periodMicros = period;
      t.due = due;
      t.background = background;
      return;
    }
  }
  timers_.push_back({window, id, period, due, false, background});
}

void MessageQueue::KillTimer(Window* window, std::uintptr_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
  // The queued tick goes with the timer; left behind, it would be delivered to a new timer set
  // with the same id.
  std::erase_if(queue_, [&](const Message& m) { return m.window == window && m.msg == WM_TIMER && m.wParam == id; });
}

void MessageQueue::ForgetWindow(Window* window) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
  std::erase_if(queue_, [&](const Message& m) { return m.window == window; });
}

}  // namespace platform
