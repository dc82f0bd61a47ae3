// Modal message boxes: the few failures the player must see, and the close confirmation.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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
  // Shows any in-window dialog modally; returns the result of the button chosen. The rows of
  // `content` are left as the player set them.
  virtual int ShowDialog(DialogContent& content) = 0;
  // From `micros` on the program's clock every box closes as its close button would, one open
  // then at once: a run bounded in time (--run-for) ends even while nobody answers a box. Boxes
  // that never wait for a player have nothing to do.
  virtual void CloseBoxesFrom(std::int64_t micros) { (void)micros; }
};

// Headless boxes: remembers each one and answers from a script (then with IDOK, or IDYES for a
// yes/no box; a dialog with its focused button). A scripted answer may play the player's part on
// a dialog's rows first.
class RecordingMessageBoxes final : public MessageBoxes {
 public:
  struct Box {
    std::string text;
    std::string caption;
    unsigned type;  // MB_OK for a dialog
  };
  int Show(std::string_view text, std::string_view caption, unsigned type) override;
  int ShowDialog(DialogContent& content) override;
  using Player = std::function<int(DialogContent&)>;
  void QueueAnswer(int answer) {
    answers_.push_back([answer](DialogContent&) { return answer; });
  }
  void QueueAnswer(Player player) { answers_.push_back(std::move(player)); }
  const std::vector<Box>& shown() const { return shown_; }

 private:
  std::vector<Box> shown_;
  std::deque<Player> answers_;
};

}  // namespace platform
