// The screen dispatcher: follows the processor's phase on the display window, builds each system
// screen, keeps its buttons and routes every command a click sends.
// Sources by screen: screendispatcher.cpp (phases, command routing), logotitle.cpp (logo and
// title), gamemenu.cpp (game menu and confirmation dialog), saveloadscreen.cpp, preferences.cpp,
// album.cpp (album, CG room, music room), anotherscreens.cpp (another stories).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/enginecontext.h"
#include "display/systemscreen.h"
#include "scenario/screenoperations.h"
#include "screens/imagebutton.h"

class CAnotherCatalogue;
class CNameList;
class CUserDataOperations;
class CVideoController;

namespace platform {
class TextRenderer;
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
    CMD_ANOTHER_ORIGINAL = 769, CMD_ANOTHER_FIRST_HEROINE = 770, CMD_ANOTHER_LAST_HEROINE = 775,
    CMD_ANOTHER_SONOTA = 776,
    CMD_BACK = 779,  // the music room's and the another-story selection's way home
    CMD_ANOTHER_PAGE_BACK = 785, CMD_ANOTHER_PAGE_NEXT = 786,
    CMD_ANOTHER_START = 801,
    CMD_MUSIC_PIECE_FIRST = 1024, CMD_MUSIC_PAUSE = 1053, CMD_MUSIC_PLAY = 1054, CMD_MUSIC_STOP = 1055,
    CMD_CG_HEROINE_FIRST = 1280, CMD_CG_HEROINE_LAST = 1285,
    CMD_CG_PAGE_BACK = 1296, CMD_CG_PAGE_NEXT = 1297,
    CMD_ALBUM_CG = 1537, CMD_ALBUM_MUSIC = 1538,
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
  void OnButtonHilite(int id, bool lit) override;
  void EnterPhase(int phase) override;
  void OpenGameMenu() override { ShowGameMenu(); }
  void CloseGameMenu() override { buttons_.ClearButtons(); }
  std::vector<CRect> PointerTargets() const override;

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
  void ShowAlbumChoice();
  void ShowCgRoom();
  // Bit 1 of flags: a page before; bit 2: a page after. Without the background, only the buttons.
  void ShowCgPageFrame(int category, int flags, bool buttonsOnly);
  // The thumbnails of one page drawn one after another; seen pictures whose files are gone leave
  // their cells empty and leave the seen list.
  void ShowCgPage(int category, int page);
  void ShowMusicRoom();
  void ShowAnotherSelect();
  // The catalogue's present page.
  void ShowAnotherList();

  // The seen-CG list the CG room lists (the processor's); none lists nothing.
  void SetSeenCGList(CNameList* list) { seenCGList_ = list; }
  // The another-story catalogue the list shows (the processor's); none lists nothing. The list's
  // click sets its chosen entry.
  void SetAnotherCatalogue(CAnotherCatalogue* catalogue) { anotherCatalogue_ = catalogue; }
  // The CG room's state: the heroine, her seen pictures, the page and the picture shown (-1 none).
  int cgCategory() const { return cgCategory_; }
  const std::vector<std::string>& cgList() const { return cgList_; }
  int cgPage() const { return cgPage_; }
  int cgSelection() const { return cgSelection_; }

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
  // Loads a picture below the game folder into one of the hover pictures; one that does not load
  // is left empty, so the hover area stays as it is.
  void LoadScreenPicture(int entry, const std::string& path);
  // Draws a hover picture on the window only.
  void ShowScreenPicture(int entry, int x, int y);
  void ChooseHeroine(int category);
  // The page's flags: bit 1 a page before, bit 2 a page after.
  int CgPageFlags() const;
  void TurnCgPage(int step);
  void OnCgPageClick(int x, int y);
  void EnterCgPage();
  void ShowCgPicture();
  void OnAnotherListClick(int x, int y);
  void ShowAnotherStand(int id, bool lit);

  const EngineContext context_;
  CVideoController& display_;
  platform::Window& processor_;
  CUserDataOperations& userData_;
  CButtonList buttons_;
  CNameList* seenCGList_ = nullptr;
  CAnotherCatalogue* anotherCatalogue_ = nullptr;
  // Made when a list is first drawn.
  std::unique_ptr<platform::TextRenderer> listFont_;
  std::array<CDib, 10> screenPictures_;
  std::array<CDib, 12> cgPagePictures_;
  int cgCategory_ = 0;
  std::vector<std::string> cgList_;
  int cgPage_ = 0;
  int cgSelection_ = -1;
};
