// The in-window dialog: layout on the font's fixed cells, drawing, keyboard and mouse.
#include "platform/dialog.h"

#include <algorithm>

#include "platform/cp932.h"

namespace platform {

namespace {

constexpr int kLine = TextRenderer::kCellHeight;
constexpr int kPadding = 16;
constexpr int kMargin = 40;  // the least room left around the dialog
constexpr int kButtonHeight = 31;
constexpr int kButtonMinWidth = 96;
constexpr int kButtonGap = 16;
constexpr int kMaxTextWidth = WindowSurface::kWidth - 2 * (kMargin + kPadding);

// The boxes are white on black, as the program's dialogs always were.
constexpr std::uint8_t kWhite = 0xFF;
constexpr std::uint8_t kGrey = 0x80;
constexpr ColorRef kTextColour = Rgb(kWhite, kWhite, kWhite);
constexpr ColorRef kInvertedTextColour = Rgb(0, 0, 0);

std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8).value_or(utf8); }

void Fill(const PixelBuffer& p, const TextRect& r, std::uint8_t value) {
  const int left = std::max(r.left, 0), right = std::min(r.right, p.width);
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, p.height); ++y) {
    std::uint8_t* row = p.bits + static_cast<std::ptrdiff_t>(p.height - 1 - y) * p.stride;
    if (left < right) std::fill(row + 3 * left, row + 3 * right, value);
  }
}

void Outline(const PixelBuffer& p, const TextRect& r, std::uint8_t value) {
  Fill(p, {r.left, r.top, r.right, r.top + 1}, value);
  Fill(p, {r.left, r.bottom - 1, r.right, r.bottom}, value);
  Fill(p, {r.left, r.top, r.left + 1, r.bottom}, value);
  Fill(p, {r.right - 1, r.top, r.right, r.bottom}, value);
}

// The picture behind the dialog at half its brightness.
void Dim(const PixelBuffer& p) {
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* row = p.bits + static_cast<std::ptrdiff_t>(y) * p.stride;
    for (int i = 0; i < 3 * p.width; ++i) row[i] = static_cast<std::uint8_t>(row[i] / 2);
  }
}

// Lines of at most `width` pixels; CR LF, CR and LF end a line.
std::vector<std::string> WrapLines(std::string_view text, int width) {
  const std::size_t columns = static_cast<std::size_t>(width / TextRenderer::kHalfWidth);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n", start);
    for (std::string& row : cp932::WrapRows(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), columns)) {
      lines.push_back(std::move(row));
    }
    if (end == std::string_view::npos) return lines;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

int Width(std::string_view sjis) { return static_cast<int>(sjis.size()) * TextRenderer::kHalfWidth; }

}  // namespace

DialogContent MessageBoxContent(std::string_view text, std::string_view caption, unsigned type) {
  DialogContent content{std::string(caption), std::string(text), {}, 0, std::nullopt};
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      content.buttons = {{"OK", IDOK}, {Sjis("キャンセル"), IDCANCEL}};
      content.escape = IDCANCEL;
      break;
    case MB_YESNO:
      // As on the original's desktop, a yes/no box has no cancel: Escape and closing do nothing.
      content.buttons = {{Sjis("はい"), IDYES}, {Sjis("いいえ"), IDNO}};
      break;
    default:
      content.buttons = {{"OK", IDOK}};
      content.escape = IDOK;
  }
  return content;
}

Dialog::Dialog(DialogContent content) : content_(std::move(content)) {
  if (content_.buttons.empty()) content_.buttons = {{"OK", IDOK}};
  focus_ = std::clamp(content_.focus, 0, static_cast<int>(content_.buttons.size()) - 1);

  lines_ = WrapLines(content_.text, kMaxTextWidth);
  const int captionHeight = content_.caption.empty() ? 0 : kLine + kPadding;
  const int maxLines = (WindowSurface::kHeight - 2 * kMargin - 3 * kPadding - captionHeight - kButtonHeight) / kLine;
  if (static_cast<int>(lines_.size()) > maxLines) lines_.resize(static_cast<std::size_t>(maxLines));

  std::vector<int> buttonWidths;
  int rowWidth = -kButtonGap;
  for (const DialogButton& b : content_.buttons) {
    buttonWidths.push_back(std::max(kButtonMinWidth, Width(b.label) + 2 * kPadding));
    rowWidth += buttonWidths.back() + kButtonGap;
  }
  int inner = std::min(kMaxTextWidth, Width(content_.caption));
  for (const std::string& line : lines_) inner = std::max(inner, Width(line));
  inner = std::max(inner, rowWidth);
  const int width = inner + 2 * kPadding;
  const int height = kPadding + captionHeight + static_cast<int>(lines_.size()) * kLine + kPadding + kButtonHeight + kPadding;
  frame_.left = (WindowSurface::kWidth - width) / 2;
  frame_.top = (WindowSurface::kHeight - height) / 2;
  frame_.right = frame_.left + width;
  frame_.bottom = frame_.top + height;
  captionRect_ = {frame_.left, frame_.top, frame_.right, frame_.top + kPadding + kLine + kPadding / 2};

  int x = frame_.left + (width - rowWidth) / 2;
  const int top = frame_.bottom - kPadding - kButtonHeight;
  for (const int w : buttonWidths) {
    buttonRects_.push_back({x, top, x + w, top + kButtonHeight});
    x += w + kButtonGap;
  }
}

void Dialog::Draw(const PixelBuffer& picture, TextRenderer& font) const {
  Dim(picture);
  Fill(picture, frame_, 0);
  Outline(picture, frame_, kWhite);
  const TextRect clip = {frame_.left + 1, frame_.top + 1, frame_.right - 1, frame_.bottom - 1};
  int y = frame_.top + kPadding;
  if (!content_.caption.empty()) {
    font.DrawText(picture, frame_.left + kPadding, y, content_.caption, kTextColour, &clip);
    Fill(picture, {frame_.left + kPadding / 2, captionRect_.bottom - 1, frame_.right - kPadding / 2, captionRect_.bottom}, kGrey);
    y += kLine + kPadding;
  }
  for (const std::string& line : lines_) {
    font.DrawText(picture, frame_.left + kPadding, y, line, kTextColour, &clip);
    y += kLine;
  }
  for (std::size_t i = 0; i < buttonRects_.size(); ++i) {
    const TextRect& r = buttonRects_[i];
    const bool focused = static_cast<int>(i) == focus_;
    const bool held = static_cast<int>(i) == pressed_ && static_cast<int>(i) == hovered_;
    // The focused button is shown inverted; the one under the mouse grey.
    Fill(picture, r, focused ? kWhite : (static_cast<int>(i) == hovered_ ? kGrey : 0));
    Outline(picture, r, kWhite);
    const std::string& label = content_.buttons[i].label;
    const int shift = held ? 1 : 0;
    font.DrawText(picture, r.left + (r.right - r.left - Width(label)) / 2 + shift, r.top + (kButtonHeight - kLine) / 2 + shift,
                  label, focused ? kInvertedTextColour : kTextColour, &r);
  }
  dirty_ = false;
}

int Dialog::ButtonAt(int x, int y) const {
  for (std::size_t i = 0; i < buttonRects_.size(); ++i) {
    const TextRect& r = buttonRects_[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

std::optional<int> Dialog::Choose(int button) { return content_.buttons[static_cast<std::size_t>(button)].result; }

std::optional<int> Dialog::Handle(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(content_.buttons.size());
  const int before = focus_, pressedBefore = pressed_, hoveredBefore = hovered_;
  std::optional<int> answer;
  switch (msg) {
    case WM_KEYDOWN:
      switch (static_cast<int>(wParam)) {
        case VK_LEFT:
        case VK_UP: focus_ = (focus_ + count - 1) % count; break;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_TAB: focus_ = (focus_ + 1) % count; break;
        case VK_RETURN:
        case VK_SPACE: answer = Choose(focus_); break;
        case VK_ESCAPE: answer = content_.escape; break;
        case 'Y':
        case 'N':
          for (int i = 0; i < count; ++i) {
            if (content_.buttons[static_cast<std::size_t>(i)].result == (wParam == 'Y' ? IDYES : IDNO)) answer = Choose(i);
          }
          break;
        default: break;
      }
      break;
    case WM_MOUSEMOVE: hovered_ = ButtonAt(LoWord(lParam), HiWord(lParam)); break;
    case WM_LBUTTONDOWN:
      pressed_ = hovered_ = ButtonAt(LoWord(lParam), HiWord(lParam));
      if (pressed_ >= 0) focus_ = pressed_;
      break;
    case WM_LBUTTONUP: {
      const int at = ButtonAt(LoWord(lParam), HiWord(lParam));
      if (at >= 0 && at == pressed_) answer = Choose(at);
      pressed_ = -1;
      hovered_ = at;
      break;
    }
    case WM_CLOSE: answer = content_.escape; break;
    default: break;
  }
  if (focus_ != before || pressed_ != pressedBefore || hovered_ != hoveredBefore) dirty_ = true;
  return answer;
}

}  // namespace platform
