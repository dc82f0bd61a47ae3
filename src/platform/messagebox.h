// Modal message boxes: the few failures the player must see, and the close confirmation.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"

namespace platform {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a box with Shift-JIS text and caption; `type` is MB_OK, MB_OKCANCEL, … with an icon.
  // Returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int Show(std::string_view text, std::string_view caption, unsigned type) = 0;
  // Shows any in-window dialog modally; returns the result of the button chosen.
  virtual int ShowDialog(const DialogContent& content) = 0;
};

// Headless boxes: remembers each one and answers from a script (then with IDOK, or IDYES for a
// yes/no box; a dialog with its focused button).
class RecordingMessageBoxes final : public MessageBoxes {
 public:
  struct Box {
    std::string text;
    std::string caption;
    unsigned type;  // MB_OK for a dialog
  };
  int Show(std::string_view text, std::string_view caption, unsigned type) override;
  int ShowDialog(const DialogContent& content) override;
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<Box>& shown() const { return shown_; }

 private:
  std::vector<Box> shown_;
  std::deque<int> answers_;
};

}  // namespace platform
