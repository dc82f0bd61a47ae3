// What the game-flow handler asks of the system screens on the display window.
#pragma once

// Implemented by the screen dispatcher. Called on the UI thread from the processor's handlers.
class CScreenOperations {
 public:
  virtual ~CScreenOperations() = default;
  // Every button of the shown screen goes; the screen picture stays as it is.
  virtual void ClearButtons() = 0;
  // What the window shows (buttons included) becomes the screen picture, so the next transition
  // starts from exactly what the player saw.
  virtual void CaptureWindow() = 0;
  // Selects a radio button in its group: 0, or -1 / -2 (no radio button / no such id).
  virtual int SelectRadio(int id) = 0;
  // The black picture becomes the picture the next transition brings in.
  virtual void BlackNextScreen() = 0;
  // The black picture wipes in from the left: the end of the program.
  virtual void WipeToBlack() = 0;
  // The save screen and the game menu under it close as the right button closes them.
  virtual void CloseSaveScreen() = 0;
};
