// The screen dispatcher: follows the processor's phase on the display window, builds each system
// screen, keeps its buttons and routes every command a click sends.
// Sources by screen: screendispatcher.cpp (phases, command routing), logotitle.cpp (logo and
// title), gamemenu.cpp (game menu and confirmation dialog), saveloadscreen.cpp, preferences.cpp.
#pragma once

#include <string>

#include "common/enginecontext.h"
#include "display/systemscreen.h"
#include "scenario/screenoperations.h"
#include "screens/imagebutton.h"

class CUserDataOperations;
class CVideoController;

namespace platform {
class Window;
}

class CScreenDispatcher final : public CSystemScreen, public CScreenOperations {
 public:
  // Commands the screens and the router know by number.
  enum Command : int {
    CMD_RIGHT_CLICK = 17,
    CMD_LEFT_CLICK = 18,
    CMD_LOGO_DONE = 21,
    CMD_CD_ON = 257, CMD_CD_OFF = 258,
    CMD_MIDI_ON = 273, CMD_MIDI_OFF = 274,
    CMD_WAVE_ON = 289, CMD_WAVE_OFF = 290,
    CMD_SPEED_1 = 305, CMD_SPEED_5 = 309,
    CMD_LOAD_BACK = 513, CMD_LOAD_SLOT_1 = 514,
    CMD_SAVE_SLOT_1 = 545, CMD_SAVE_SLOT_10 = 554,
    CMD_SAVE_YES = 577, CMD_SAVE_NO = 578,
    CMD_SCREEN_MODE_YES = 609, CMD_SCREEN_MODE_NO = 610,
    CMD_CG_HEROINE_FIRST = 1280, CMD_CG_HEROINE_LAST = 1285,
    CMD_TITLE_START = 12289, CMD_TITLE_CONTINUE = 12290, CMD_TITLE_ANOTHER = 12291, CMD_TITLE_ALBUM = 12292,
    CMD_TITLE_END = 12293,
    CMD_MENU_SAVE = 16385, CMD_MENU_LOAD = 16386, CMD_MENU_TITLE = 16387, CMD_MENU_SCREEN_MODE = 16388,
    CMD_MENU_PREFERENCES = 16389, CMD_MENU_END = 16390,
  };
  // Confirmation dialog kinds.
  enum ConfirmKind : int { CONFIRM_SAVE = 0, CONFIRM_SCREEN_MODE = 3 };
  // Save/load screen modes.
  enum SaveLoadMode : int { MODE_LOAD_FROM_TITLE = 0, MODE_LOAD = 1, MODE_SAVE = 2 };

  // Requests go to `processor`; `userData` tells the confirmation whether a slot is in use. The
  // picture folder and the preferences the screens change come from `context`.
  CScreenDispatcher(const EngineContext& context, CVideoController& display, platform::Window& processor,
                    CUserDataOperations& userData);
  ~CScreenDispatcher() override;

  // ---- CSystemScreen ----
  void PaintButtons(platform::WindowSurface& surface) override { buttons_.Paint(surface); }
  void OnMouseMove(int x, int y, bool leftHeld) override { buttons_.OnMouseMove(x, y, leftHeld); }
  void OnLButtonDown(int x, int y) override { buttons_.OnLButtonDown(x, y); }
  bool OnLButtonUp(int x, int y) override { return buttons_.OnLButtonUp(x, y); }
  void OnCommand(int id, platform::LPARAM lParam) override;
  void EnterPhase(int phase) override;
  void OpenGameMenu() override { ShowGameMenu(); }
  void CloseGameMenu() override { buttons_.ClearButtons(); }

  // ---- CScreenOperations ----
  void ClearButtons() override { buttons_.ClearButtons(); }
  void CaptureWindow() override;
  int SelectRadio(int id) override { return buttons_.SelectRadio(id); }
  void BlackNextScreen() override;
  void WipeToBlack() override;
  void CloseSaveScreen() override;

  // ---- the screens ----
  void RunLogoSequence();
  void ShowTitleScreen();
  void ShowGameMenu();
  // `slot` (0-based) matters for the save confirmation only.
  void ShowConfirmDialog(int kind, int slot);
  void ShowSaveLoadScreen(int mode);
  void ShowPreferences();

  CButtonList& buttons() { return buttons_; }
  CVideoController& display() { return display_; }

 private:
  // WM_SP_UI_REQUEST to the processor.
  void PostRequest(int code, platform::LPARAM argument = 0);
  // Loads a picture below the game folder into work picture 1 (the next screen), when it loads.
  void LoadNextScreen(const std::string& path);
  // The title's end: the black picture wipes in and the program ends without asking.
  void EndProgram();
  // The menu's return to the title and end of the game leave the plain scene on the screen.
  void LeaveStory(int command);

  const EngineContext context_;
  CVideoController& display_;
  platform::Window& processor_;
  CUserDataOperations& userData_;
  CButtonList buttons_;
};
