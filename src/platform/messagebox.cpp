// Recorded message boxes of the headless backend.
#include "platform/messagebox.h"

#include <algorithm>

#include "platform/messages.h"

namespace platform {

int RecordingMessageBoxes::Show(std::string_view text, std::string_view caption, unsigned type) {
  shown_.push_back({std::string(text), std::string(caption), type});
  if (!answers_.empty()) {
    DialogContent box{std::string(caption), std::string(text), {}, 0, std::nullopt, {}};
    const Player player = std::move(answers_.front());
    answers_.pop_front();
    return player(box);
  }
  return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

int RecordingMessageBoxes::ShowDialog(DialogContent& content) {
  shown_.push_back({content.text, content.caption, MB_OK});
  if (!answers_.empty()) {
    const Player player = std::move(answers_.front());
    answers_.pop_front();
    return player(content);
  }
  if (content.buttons.empty()) return IDOK;
  const auto focus = static_cast<std::size_t>(std::clamp(content.focus, 0, static_cast<int>(content.buttons.size()) - 1));
  return content.buttons[focus].result;
}

}  // namespace platform
