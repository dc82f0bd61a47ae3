// Headless text window: keeps its rows and scrolling, and records how it was made and shown.
#pragma once

#include <string>
#include <string_view>

#include "platform/textwindow.h"

namespace platform {

class NullTextWindow final : public TextWindow {
 public:
  NullTextWindow(std::string_view sjisTitle, int x, int y, int width, int height)
      : TextWindow(width, height), title_(sjisTitle), x_(x), y_(y) {}
  void Show(bool visible) override { visible_ = visible; }

  // What tests look at and do:
  const std::string& title() const { return title_; }
  std::pair<int, int> position() const { return {x_, y_}; }
  bool visible() const { return visible_; }
  // The player's close button.
  void Close() { PostClose(); }
  using TextWindow::Resize;

 private:
  std::string title_;
  int x_;
  int y_;
  bool visible_ = false;
};

}  // namespace platform
