// The gamepad: controllers opened as they are plugged in, and what their buttons and stick stand
// for in the messages the mouse and the keys already send.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/messages.h"

namespace platform {

// A: left button; B and Start: right button; the shoulders: PageUp (history) and F3 (skip);
// the direction pad: pointer steps.
struct PadAction {
  enum Kind { kNone, kLeftButton, kRightButton, kKey, kStep };
  Kind kind = kNone;
  int value = 0;  // the virtual key, or the PointerStep
};
PadAction PadActionOf(Uint8 controllerButton);
// In a dialog: A chooses (Enter), B cancels (Escape), the direction pad moves the focus; 0 for
// the other buttons.
int DialogKeyOf(Uint8 controllerButton);

// The left stick as pointer steps: a push past three quarters of its way steps once, and the
// stick comes back near the middle before that axis steps again.
class StickSteps {
 public:
  std::optional<PointerStep> Move(Uint8 axis, Sint16 value);

 private:
  bool xPushed_ = false;
  bool yPushed_ = false;
};

// Every game controller, opened as SDL announces it and closed when it goes or at the end.
class SdlGamepads {
 public:
  SdlGamepads();
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Takes the controller arrival and removal events; false for any other.
  bool HandleDeviceEvent(const SDL_Event& event);
  std::size_t openCount() const { return open_.size(); }

 private:
  bool started_ = false;
  std::vector<SDL_GameController*> open_;
};

}  // namespace platform
