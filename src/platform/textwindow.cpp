// The text window's lines, rows and scrolling, and its drawing, shared by every backend.
#include "platform/textwindow.h"

#include <algorithm>
#include <utility>

#include "platform/cp932.h"
#include "platform/window.h"

namespace platform {

TextWindow::TextWindow(int width, int height) : width_(width), height_(height) {}

TextWindow::~TextWindow() = default;

std::size_t TextWindow::Columns() const {
  return static_cast<std::size_t>(std::max(2, (width_ - 2 * kMargin - kBarWidth) / TextRenderer::kHalfWidth));
}

int TextWindow::visibleRows() const { return std::max(1, (height_ - 2 * kMargin) / TextRenderer::kCellHeight); }

std::size_t TextWindow::LastTop() const {
  const std::size_t visible = static_cast<std::size_t>(visibleRows());
  return rows_.size() > visible ? rows_.size() - visible : 0;
}

void TextWindow::AddRows(std::string_view line) {
  std::string shown(line);
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  for (std::string& row : cp932::WrapRows(shown, Columns())) rows_.push_back(std::move(row));
}

void TextWindow::Append(std::string_view sjis) {
  std::size_t start = 0;
  while (start < sjis.size()) {
    const std::size_t end = sjis.find('\n', start);
    const std::string_view piece = sjis.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (open_) {
      // The open line grows: its rows are laid out again.
      rows_.resize(rows_.size() - openRows_);
      lines_.back().append(piece);
    } else {
      lines_.emplace_back(piece);
    }
    const std::size_t before = rows_.size();
    AddRows(lines_.back());
    openRows_ = rows_.size() - before;
    open_ = end == std::string_view::npos;
    if (open_) break;
    start = end + 1;
  }
  if (follow_) top_ = LastTop();
  Changed();
}

void TextWindow::Clear() {
  lines_.clear();
  rows_.clear();
  open_ = false;
  openRows_ = 0;
  top_ = 0;
  follow_ = true;
  Changed();
}

void TextWindow::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  rows_.clear();
  for (const std::string& line : lines_) {
    const std::size_t before = rows_.size();
    AddRows(line);
    openRows_ = rows_.size() - before;
  }
  top_ = follow_ ? LastTop() : std::min(top_, LastTop());
  Changed();
}

void TextWindow::ScrollTo(std::size_t top) {
  top_ = std::min(top, LastTop());
  follow_ = top_ == LastTop();
  Changed();
}

void TextWindow::Scroll(int rows) {
  const long long top = static_cast<long long>(top_) + rows;
  ScrollTo(top < 0 ? 0 : static_cast<std::size_t>(top));
}

bool TextWindow::ScrollKey(int virtualKey) {
  const int page = std::max(1, visibleRows() - 1);
  switch (virtualKey) {
    case VK_UP: Scroll(-1); return true;
    case VK_DOWN: Scroll(1); return true;
    case VK_PRIOR: Scroll(-page); return true;
    case VK_NEXT: Scroll(page); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(LastTop()); return true;
    default: return false;
  }
}

void TextWindow::PostClose() {
  if (closeTarget_ != nullptr) closeTarget_->PostMessage(WM_CLOSE);
}

}  // namespace platform
