// A window of text of its own beside the game's (the log pane in debug mode): lines appended at
// the end, shown in the display font, scrolled with the wheel and the keys, and following the end
// while it is scrolled there.
//
// The lines and the scrolling are kept here, so both backends scroll alike; a backend shows the
// rows from `top()` on and is told when they change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/textrenderer.h"

namespace platform {

class Window;

class TextWindow {
 public:
  static constexpr int kMargin = 4;    // pixels around the text
  static constexpr int kBarWidth = 3;  // the scroll bar at the right edge
  static constexpr int kWheelRows = 3;

  // `width` x `height` pixels of text area.
  TextWindow(int width, int height);
  virtual ~TextWindow();
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  // Adds Shift-JIS text at the end: "\n" (or CR LF) ends a line; a line wider than the window
  // goes on in the next row.
  void Append(std::string_view sjis);
  void Clear();
  virtual void Show(bool visible) = 0;
  // The window that is sent WM_CLOSE when the player closes this one.
  void SetCloseTarget(Window* target) { closeTarget_ = target; }

  // The player's scrolling: rows up (negative) or down; the arrow, page, Home and End keys; the
  // wheel (notches up positive, as WM_MOUSEWHEEL counts them).
  void Scroll(int rows);
  bool ScrollKey(int virtualKey);
  void Wheel(int notches) { Scroll(-notches * kWheelRows); }

  // The rows as shown (Shift-JIS, one row each), the first shown and how many fit.
  const std::vector<std::string>& rows() const { return rows_; }
  std::size_t top() const { return top_; }
  int visibleRows() const;
  bool followsEnd() const { return follow_; }

 protected:
  // The text area took a new size: the rows are laid out again for it.
  void Resize(int width, int height);
  // What is shown changed; the backend draws when it next can.
  virtual void Changed() {}
  void PostClose();

 private:
  std::size_t Columns() const;
  // Lays out `line` (no line end) in rows of the window's width.
  void AddRows(std::string_view line);
  void ScrollTo(std::size_t top);
  std::size_t LastTop() const;

  int width_;
  int height_;
  std::vector<std::string> lines_;  // whole lines; the last one is open while it has no line end
  bool open_ = false;
  std::size_t openRows_ = 0;  // rows of the open line, at the end of rows_
  std::vector<std::string> rows_;
  std::size_t top_ = 0;
  bool follow_ = true;
  Window* closeTarget_ = nullptr;
};

}  // namespace platform
