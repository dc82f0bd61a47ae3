// Headless window: pixels in memory, scripted key state, cursor and focus.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/windowsurface.h"

namespace platform {

class NullWindowSurface final : public WindowSurface {
 public:
  void Present() override {
    CountPresent();
    if (presentHook_) presentHook_();
  }
  void SetTitle(std::string_view sjisTitle) override { title_ = sjisTitle; }
  void Show(bool visible) override { visible_ = visible; }
  bool SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; return true; }
  bool IsFullScreen() const override { return fullScreen_; }
  std::pair<int, int> Position() const override { return position_; }
  void Move(int x, int y) override { position_ = {x, y}; }
  std::pair<int, int> DesktopSize() const override { return desktop_; }
  bool IsKeyDown(int virtualKey) const override { return keysDown_.count(virtualKey) != 0; }
  std::pair<int, int> CursorPos() const override { return cursor_; }
  void SetCursorPos(int x, int y) override { cursor_ = {x, y}; }
  bool IsActive() const override { return active_; }

  // What tests script:
  void SetKeyDown(int virtualKey, bool down) { down ? (void)keysDown_.insert(virtualKey) : (void)keysDown_.erase(virtualKey); }
  void SetActive(bool active) { active_ = active; }
  void SetDesktopSize(int width, int height) { desktop_ = {width, height}; }
  // Runs after every Present: tests and benchmarks keep or time each frame of a transition.
  void SetPresentHook(std::function<void()> hook) { presentHook_ = std::move(hook); }
  const std::string& title() const { return title_; }
  bool visible() const { return visible_; }

 private:
  std::string title_;
  bool visible_ = false;
  bool fullScreen_ = false;
  bool active_ = true;
  std::pair<int, int> position_{0, 0};
  std::pair<int, int> cursor_{0, 0};
  std::pair<int, int> desktop_{1920, 1080};
  std::set<int> keysDown_;
  std::function<void()> presentHook_;
};

}  // namespace platform
