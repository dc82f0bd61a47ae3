// The gamepad's controllers and the meaning of their buttons and stick.
#include "platform/sdl/sdlgamepad.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int kVkF3 = VK_F1 + 2;
constexpr Sint16 kPushed = 24000;
constexpr Sint16 kReleased = 8000;

}  // namespace

PadAction PadActionOf(Uint8 controllerButton) {
  switch (controllerButton) {
    case SDL_CONTROLLER_BUTTON_A: return {PadAction::kLeftButton, 0};
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return {PadAction::kRightButton, 0};
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return {PadAction::kKey, VK_PRIOR};
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return {PadAction::kKey, kVkF3};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {PadAction::kStep, STEP_LEFT};
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return {PadAction::kStep, STEP_UP};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {PadAction::kStep, STEP_RIGHT};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return {PadAction::kStep, STEP_DOWN};
    default: return {};
  }
}

int DialogKeyOf(Uint8 controllerButton) {
  switch (controllerButton) {
    case SDL_CONTROLLER_BUTTON_A: return VK_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return VK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return VK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return VK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return VK_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return VK_DOWN;
    default: return 0;
  }
}

std::optional<PointerStep> StickSteps::Move(Uint8 axis, Sint16 value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return std::nullopt;
  bool& pushed = axis == SDL_CONTROLLER_AXIS_LEFTX ? xPushed_ : yPushed_;
  const int distance = value < 0 ? -int{value} : int{value};
  if (pushed) {
    if (distance < kReleased) pushed = false;
    return std::nullopt;
  }
  if (distance < kPushed) return std::nullopt;
  pushed = true;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return value < 0 ? STEP_LEFT : STEP_RIGHT;
  return value < 0 ? STEP_UP : STEP_DOWN;
}

SdlGamepads::SdlGamepads() {
  // ORVEX_GAMEPADS=0 leaves the controllers alone (one that drifts would move the pointer); a
  // system without game controller support still plays with the mouse and the keys.
  if (!SDL_GetHintBoolean("ORVEX_GAMEPADS", SDL_TRUE)) return;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) SDL_LogWarn(SDL_LOG_CATEGORY_INPUT, "no gamepads: %s", SDL_GetError());
}

SdlGamepads::~SdlGamepads() {
  for (SDL_GameController* controller : open_) SDL_GameControllerClose(controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::HandleDeviceEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // SDL announces the controllers present at start as well as those plugged in later.
    if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
      if (std::find(open_.begin(), open_.end(), controller) == open_.end()) {
        open_.push_back(controller);
      } else {
        SDL_GameControllerClose(controller);
      }
    }
    return true;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(event.cdevice.which);
    const auto it = std::find(open_.begin(), open_.end(), controller);
    if (it != open_.end()) {
      SDL_GameControllerClose(*it);
      open_.erase(it);
    }
    return true;
  }
  return false;
}

}  // namespace platform
