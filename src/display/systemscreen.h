// What the display window asks of the system screen on show: its buttons, commands and the menu.
#pragma once

#include <vector>

#include "display/dib.h"
#include "platform/messages.h"

namespace platform {
class WindowSurface;
}

// Implemented by the screen dispatcher; the display window routes its paint, mouse and command
// messages here and keeps the story's own input rules to itself.
class CSystemScreen {
 public:
  virtual ~CSystemScreen() = default;

  // Draws every button of the current screen in its present state over the screen picture.
  virtual void PaintButtons(platform::WindowSurface& surface) = 0;
  virtual void OnMouseMove(int x, int y, bool leftHeld) = 0;
  virtual void OnLButtonDown(int x, int y) = 0;
  // True when a button was under the pointer (it has posted its WM_COMMAND to the window).
  virtual bool OnLButtonUp(int x, int y) = 0;
  // A button id, or 17 (right click) / 18 (left click off the buttons) with the pointer in lParam.
  virtual void OnCommand(int id, platform::LPARAM lParam) = 0;
  // The mouse entered (lit) or left a button that announces it (WM_VC_BUTTON_HILITE / _UNHILITE).
  virtual void OnButtonHilite(int id, bool lit) = 0;
  // The processor's phase request (WM_VC_SET_PHASE): build the matching screen.
  virtual void EnterPhase(int phase) = 0;
  // The game menu over the story, opened and closed by the right button.
  virtual void OpenGameMenu() = 0;
  virtual void CloseGameMenu() = 0;
  // Where the gamepad's pointer steps go: the rectangles of the buttons on show.
  virtual std::vector<CRect> PointerTargets() const = 0;
};
