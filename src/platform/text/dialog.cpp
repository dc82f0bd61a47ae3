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
constexpr int kRowHeight = kLine + 6;
constexpr int kArrowWidth = 2 * TextRenderer::kHalfWidth;  // "<" or ">" with a space
// The window width less margin and padding on both sides, 2 * (40 + 16) = 112 pixels, so the
// longest wrapped line still leaves kMargin free beside the dialog.
constexpr int kMaxTextWidth = WindowSurface::kWidth - 2 * (kMargin + kPadding);

// The boxes are white on black, as the program's dialogs always were.
constexpr std::uint8_t kWhite = 0xFF;
constexpr std::uint8_t kGrey = 0x80;
constexpr ColorRef kTextColour = Rgb(kWhite, kWhite, kWhite);
constexpr ColorRef kInvertedTextColour = Rgb(0, 0, 0);
constexpr ColorRef kDisabledColour = Rgb(kGrey, kGrey, kGrey);

// Layout counts Shift-JIS bytes, so the UTF-8 literals are converted first; a label that cannot be
// converted keeps its UTF-8 bytes.
std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8).value_or(utf8); }

// Takes top-left coordinates and clips them to the picture. One value goes into all three bytes of
// a pixel, so this can paint greys only.
void Fill(const PixelBuffer& p, const TextRect& r, std::uint8_t value) {
  const int left = std::max(r.left, 0), right = std::min(r.right, p.width);
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, p.height); ++y) {
    // Rows are stored bottom-up: in a picture 480 high, y = 0 is stored row 479.
    std::uint8_t* row = p.bits + static_cast<std::ptrdiff_t>(p.height - 1 - y) * p.stride;
    // A rectangle wholly beside the picture clips to left >= right, which would hand std::fill a
    // reversed range.
    if (left < right) std::fill(row + 3 * left, row + 3 * right, value);
  }
}

// Right and bottom are exclusive, so the one-pixel edges all lie inside the rectangle.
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
  DialogContent content{std::string(caption), std::string(text), {}, 0, std::nullopt, {}};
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
  content_.focus = std::clamp(content_.focus, 0, static_cast<int>(content_.buttons.size()) - 1);
  int labelWidth = 0, valueWidth = 0;
  for (DialogChoiceRow& row : content_.rows) {
    if (row.choices.empty()) row.choices = {""};
    row.chosen = std::clamp(row.chosen, 0, static_cast<int>(row.choices.size()) - 1);
    labelWidth = std::max(labelWidth, Width(row.label));
    for (const std::string& c : row.choices) valueWidth = std::max(valueWidth, Width(c) + 2 * kArrowWidth);
  }
  focus_ = content_.rows.empty() ? content_.focus : 0;

  lines_ = WrapLines(content_.text, kMaxTextWidth);
  const int captionHeight = content_.caption.empty() ? 0 : kLine + kPadding;
  const int rowsHeight = content_.rows.empty() ? 0 : rowCount() * kRowHeight + kPadding / 2;
  const int maxLines =
      (WindowSurface::kHeight - 2 * kMargin - 3 * kPadding - captionHeight - rowsHeight - kButtonHeight) / kLine;
  if (static_cast<int>(lines_.size()) > maxLines) lines_.resize(static_cast<std::size_t>(std::max(maxLines, 0)));

  std::vector<int> buttonWidths;
  int rowWidth = -kButtonGap;
  for (const DialogButton& b : content_.buttons) {
    buttonWidths.push_back(std::max(kButtonMinWidth, Width(b.label) + 2 * kPadding));
    rowWidth += buttonWidths.back() + kButtonGap;
  }
  int inner = std::min(kMaxTextWidth, Width(content_.caption));
  for (const std::string& line : lines_) inner = std::max(inner, Width(line));
  inner = std::max(inner, rowWidth);
  if (!content_.rows.empty()) inner = std::max(inner, labelWidth + kButtonGap + valueWidth);
  const int width = inner + 2 * kPadding;
  const int height = kPadding + captionHeight + static_cast<int>(lines_.size()) * kLine + rowsHeight + kPadding +
                     kButtonHeight + kPadding;
  frame_.left = (WindowSurface::kWidth - width) / 2;
  frame_.top = (WindowSurface::kHeight - height) / 2;
  frame_.right = frame_.left + width;
  frame_.bottom = frame_.top + height;
  captionRect_ = {frame_.left, frame_.top, frame_.right, frame_.top + kPadding + kLine + kPadding / 2};
  rowLabelX_ = frame_.left + kPadding;
  int rowTop = frame_.top + kPadding + captionHeight + static_cast<int>(lines_.size()) * kLine + kPadding / 2;
  for (int i = 0; i < rowCount(); ++i, rowTop += kRowHeight) {
    rowValueRects_.push_back({frame_.right - kPadding - valueWidth, rowTop + 2, frame_.right - kPadding, rowTop + kRowHeight - 2});
  }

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
  for (std::size_t i = 0; i < content_.rows.size(); ++i) {
    const DialogChoiceRow& row = content_.rows[i];
    const TextRect& r = rowValueRects_[i];
    const int textY = r.top + (r.bottom - r.top - kLine) / 2;
    font.DrawText(picture, rowLabelX_, textY, row.label, kTextColour, &clip);
    // The focused row's value is shown inverted, as a focused button is; an arrow that cannot be
    // followed is grey.
    const bool focused = static_cast<int>(i) == focus_;
    const ColorRef text = focused ? kInvertedTextColour : kTextColour;
    Fill(picture, r, focused ? kWhite : 0);
    Outline(picture, r, kWhite);
    const std::string& value = row.choices[static_cast<std::size_t>(row.chosen)];
    font.DrawText(picture, r.left + (r.right - r.left - Width(value)) / 2, textY, value, text, &r);
    const int last = static_cast<int>(row.choices.size()) - 1;
    font.DrawText(picture, r.left + TextRenderer::kHalfWidth / 2, textY, "<", row.chosen > 0 ? text : kDisabledColour, &r);
    font.DrawText(picture, r.right - kArrowWidth + TextRenderer::kHalfWidth / 2, textY, ">",
                  row.chosen < last ? text : kDisabledColour, &r);
  }
  for (std::size_t i = 0; i < buttonRects_.size(); ++i) {
    const TextRect& r = buttonRects_[i];
    const bool focused = static_cast<int>(i) + rowCount() == focus_;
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

int Dialog::RowAt(int x, int y) const {
  for (std::size_t i = 0; i < rowValueRects_.size(); ++i) {
    const TextRect& r = rowValueRects_[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void Dialog::Step(int row, int by) {
  DialogChoiceRow& r = content_.rows[static_cast<std::size_t>(row)];
  const int chosen = std::clamp(r.chosen + by, 0, static_cast<int>(r.choices.size()) - 1);
  if (chosen != r.chosen) dirty_ = true;
  r.chosen = chosen;
}

std::optional<int> Dialog::Choose(int button) { return content_.buttons[static_cast<std::size_t>(button)].result; }

std::optional<int> Dialog::Handle(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(content_.buttons.size());
  const int rows = rowCount();
  const int items = rows + count;
  const int before = focus_, pressedBefore = pressed_, hoveredBefore = hovered_;
  const bool onRow = focus_ < rows;
  std::optional<int> answer;
  switch (msg) {
    case WM_KEYDOWN:
      switch (static_cast<int>(wParam)) {
        case VK_LEFT:
        case VK_RIGHT: {
          const int by = static_cast<int>(wParam) == VK_LEFT ? -1 : 1;
          if (onRow) Step(focus_, by);
          else focus_ = rows + (focus_ - rows + count + by) % count;
          break;
        }
        case VK_UP: focus_ = (focus_ + items - 1) % items; break;
        case VK_DOWN:
        case VK_TAB: focus_ = (focus_ + 1) % items; break;
        case VK_RETURN:
        case VK_SPACE: answer = Choose(onRow ? content_.focus : focus_ - rows); break;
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
      if (const int row = RowAt(LoWord(lParam), HiWord(lParam)); row >= 0) {
        const TextRect& r = rowValueRects_[static_cast<std::size_t>(row)];
        focus_ = row;
        Step(row, LoWord(lParam) < (r.left + r.right) / 2 ? -1 : 1);
        break;
      }
      pressed_ = hovered_ = ButtonAt(LoWord(lParam), HiWord(lParam));
      if (pressed_ >= 0) focus_ = rows + pressed_;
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
