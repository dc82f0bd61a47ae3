// --input: timed clicks and keys read from a text file and replayed into the running program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messagequeue.h"
#include "platform/window.h"

// One message of a replay, due at `timeMs` on the program's clock.
struct InputEvent {
  std::uint32_t timeMs = 0;
  std::uint32_t msg = 0;
  platform::WPARAM wParam = 0;
  platform::LPARAM lParam = 0;
  // A close request goes to the program's main window; everything else to the input window.
  bool toProgram = false;

  bool operator==(const InputEvent&) const = default;
};

struct InputScript {
  std::vector<InputEvent> events;  // in time order
  std::string error;               // "LINE: what is wrong"; empty when the whole text was read
};

// Reads the text of an input file. One event a line: TIME EVENT [ARGUMENTS]; README.md has the
// list. A line that cannot be read stops the reading with `error` set.
InputScript ParseInputScript(std::string_view text);

// Posts the events of a script when their time comes. Both windows are asked for at each event,
// since the program's windows are made after the replay starts. The replay stands before the
// backend's event source, so an event that is due enters the queue whenever the engine looks at
// its input, also inside a busy wait, as a player's input would. `holdKey` (if any) is told of
// every key going down and up before its message is posted, so a held key is held for the engine's
// key-state checks too.
class CInputReplay final : public platform::Window, public platform::EventSource {
 public:
  CInputReplay(platform::MessageQueue& queue, std::vector<InputEvent> events,
               std::function<platform::Window*()> inputWindow, std::function<platform::Window*()> program,
               std::function<void(int virtualKey, bool down)> holdKey = {});
  ~CInputReplay() override;
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool finished() const { return next_ >= events_.size(); }

  void PollEvents() override;
  void WaitEvents(int timeoutMs) override;
  void Wake() override;

 private:
  void PostDue();

  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  std::function<platform::Window*()> inputWindow_;
  std::function<platform::Window*()> program_;
  std::function<void(int virtualKey, bool down)> holdKey_;
  platform::EventSource* inner_;
  bool posting_ = false;
};
