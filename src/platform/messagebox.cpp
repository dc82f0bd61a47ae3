// Recorded message boxes of the headless backend.
#include "platform/messagebox.h"

#include "platform/messages.h"

namespace platform {

int RecordingMessageBoxes::Show(std::string_view text, std::string_view caption, unsigned type) {
  shown_.push_back({std::string(text), std::string(caption), type});
  if (!answers_.empty()) {
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace platform
