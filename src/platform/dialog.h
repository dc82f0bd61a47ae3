// A modal dialog drawn inside the game window with the display font: a caption, lines of text,
// rows of choices and a row of buttons, worked with the keyboard and the mouse. Message boxes are one kind; the
// version box or an options overlay are other contents for the same piece.
//
// The dialog knows nothing of windows: it draws itself over a picture and takes window messages
// in 640x480 coordinates. A backend runs it modally on its window (MessageBoxes::ShowDialog).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/textrenderer.h"
#include "platform/windowsurface.h"

namespace platform {

struct DialogButton {
  std::string label;  // Shift-JIS
  int result = IDOK;  // what choosing the button answers
};

// A setting shown as a label and its value: Left/Right or a click on the value's left or right half
// steps to the choice before or after, stopping at the ends.
struct DialogChoiceRow {
  std::string label;                 // Shift-JIS
  std::vector<std::string> choices;  // Shift-JIS, at least one
  int chosen = 0;                    // the index shown; the player's choice once the dialog closes
};

struct DialogContent {
  std::string caption;                // Shift-JIS; empty for none
  std::string text;                   // Shift-JIS; "\n" starts a line, long lines wrap
  std::vector<DialogButton> buttons;  // left to right; none gives a single OK
  int focus = 0;                      // the button Enter takes before the player moves the focus
  std::optional<int> escape;          // what Escape and closing the window answer; none: nothing
  std::vector<DialogChoiceRow> rows;  // below the text; the focus starts on the first
};

// A message box's content: the buttons of `type` (MB_OK, MB_OKCANCEL, MB_YESNO; the icon bits are
// ignored) with the answers IDOK, IDCANCEL, IDYES, IDNO.
DialogContent MessageBoxContent(std::string_view text, std::string_view caption, unsigned type);

class Dialog {
 public:
  explicit Dialog(DialogContent content);

  // Draws the dialog centred over a 640x480 picture, the picture behind it dimmed.
  void Draw(const PixelBuffer& picture, TextRenderer& font) const;
  // Takes WM_KEYDOWN (arrows, Tab, Enter, Space, Escape, Y/N on a yes/no box), WM_MOUSEMOVE,
  // WM_LBUTTONDOWN, WM_LBUTTONUP and WM_CLOSE; the answer once a button has been chosen. Up, Down
  // and Tab go through the rows and the buttons; Left and Right change a row, or go between the
  // buttons; Enter on a row takes the button `focus` names.
  std::optional<int> Handle(std::uint32_t msg, WPARAM wParam, LPARAM lParam);
  // Whether something shown changed since the last Draw (the focus, a button held down).
  bool NeedsDrawing() const { return dirty_; }

  // The rows hold the choices as the player has set them.
  const DialogContent& content() const { return content_; }
  // The focused item: the rows first, then the buttons.
  int focus() const { return focus_; }
  // The dialog's frame, its rows' value areas and its buttons, in picture coordinates.
  const TextRect& frame() const { return frame_; }
  const TextRect& RowValueRect(std::size_t i) const { return rowValueRects_[i]; }
  const TextRect& ButtonRect(std::size_t i) const { return buttonRects_[i]; }

 private:
  std::optional<int> Choose(int button);
  int ButtonAt(int x, int y) const;
  int RowAt(int x, int y) const;
  void Step(int row, int by);
  int rowCount() const { return static_cast<int>(content_.rows.size()); }

  DialogContent content_;
  std::vector<std::string> lines_;  // the text as drawn, wrapped
  TextRect frame_;
  TextRect captionRect_;
  std::vector<TextRect> rowValueRects_;
  int rowLabelX_ = 0;
  std::vector<TextRect> buttonRects_;
  int focus_ = 0;
  int pressed_ = -1;  // the button the mouse went down on
  int hovered_ = -1;
  mutable bool dirty_ = true;
};

}  // namespace platform
