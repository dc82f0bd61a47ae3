// What the SDL tests share: a window that keeps the messages it gets, and the real X server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/messagequeue.h"
#include "platform/window.h"

namespace orvex_test {

// Records every message it receives.
class MessageRecorder final : public platform::Window {
 public:
  using platform::Window::Window;
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  // The messages numbered `msg`, in order.
  std::vector<platform::Message> Of(std::uint32_t msg) const;

  std::vector<platform::Message> got;
};

// Starts the private X server, keeps its libraries loaded and points SDL's video at it; false,
// with the reason in `why`, when there is none.
bool UseRealXServer(std::string* why);

}  // namespace orvex_test
