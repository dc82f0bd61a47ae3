// Base of every engine window: receives its messages through WindowProc on the UI thread.
#pragma once

#include <cstdint>

#include "platform/messages.h"

namespace platform {

class MessageQueue;

class Window {
 public:
  explicit Window(MessageQueue& queue);
  // Drops this window's queued messages and timers, so nothing reaches a dead window.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The message map: a window dispatches its messages here. Unhandled messages return 0.
  virtual LRESULT WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM lParam);

  void PostMessage(std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // WM_TIMER with wParam = id every `ms` milliseconds until KillTimer; setting an id again restarts it.
  void SetTimer(std::uintptr_t id, std::uint32_t ms);
  // The same for a timer that never makes anything happen on its own (a blink, a refresh): a run
  // with nothing queued and only such timers left can go on only by outside input.
  void SetBackgroundTimer(std::uintptr_t id, std::uint32_t ms);
  void KillTimer(std::uintptr_t id);

  MessageQueue& queue() const { return queue_; }

 private:
  MessageQueue& queue_;
};

}  // namespace platform
