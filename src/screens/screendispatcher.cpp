// The screen dispatcher: entering a phase and routing every command of the system screens.
#include "screens/screendispatcher.h"

#include "display/videocontroller.h"
#include "platform/window.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"

namespace {

constexpr const char* kWipeStripe = "ORVEX_DEF_WIPE_STRIPE_PROG_LR";

}  // namespace

CScreenDispatcher::CScreenDispatcher(const EngineContext& context, CVideoController& display, platform::Window& processor,
                                     CUserDataOperations& userData)
    : context_(context), display_(display), processor_(processor), userData_(userData), buttons_(display) {
  display_.SetSystemScreen(this);
}

CScreenDispatcher::~CScreenDispatcher() { display_.SetSystemScreen(nullptr); }

void CScreenDispatcher::PostRequest(int code, platform::LPARAM argument) {
  processor_.PostMessage(WM_SP_UI_REQUEST, static_cast<platform::WPARAM>(code), argument);
}

void CScreenDispatcher::EnterPhase(int phase) {
  switch (phase) {
    case SP_PHASE_LOGO:
      RunLogoSequence();
      break;
    case SP_PHASE_OPENING_MOVIE:
      // A second hide on top of the logo's: the title's two shows bring the count back.
      if (!display_.cursorHiddenFlag()) display_.ShowCursor(false);
      break;
    case SP_PHASE_TITLE:
      if (!display_.cursorHiddenFlag()) display_.ShowCursor(true);
      ShowTitleScreen();
      if (!display_.cursorHiddenFlag()) display_.ShowCursor(true);
      break;
    case SP_PHASE_LOAD:
      ShowSaveLoadScreen(MODE_LOAD_FROM_TITLE);
      break;
    case SP_PHASE_ALBUM:
      ShowAlbumChoice();
      break;
    case SP_PHASE_ALBUM_MUSICMODE:
      ShowMusicRoom();
      break;
    case SP_PHASE_ALBUM_CGMODE:
      ShowCgRoom();
      break;
    case SP_PHASE_ALBUM_CGMODE_LIST:
      EnterCgPage();
      break;
    case SP_PHASE_ALBUM_CGMODE_VIEW:
      ShowCgPicture();
      break;
    case SP_PHASE_ANOTHER_SELECT:
      ShowAnotherSelect();
      break;
    case SP_PHASE_ANOTHER_LIST:
      ShowAnotherList();
      break;
    default:
      // Any other number builds nothing.
      break;
  }
}

std::vector<CRect> CScreenDispatcher::PointerTargets() const {
  std::vector<CRect> targets;
  for (const std::unique_ptr<ImageButton>& button : buttons_.buttons()) targets.push_back(button->rect);
  return targets;
}

void CScreenDispatcher::OnCommand(int c, platform::LPARAM lParam) {
  const int phase = display_.requestedPhase();
  // The CG room's thumbnail click and page turns are the CG room's own.
  if (phase == SP_PHASE_ALBUM_CGMODE_LIST) {
    if (c == CMD_LEFT_CLICK) {
      OnCgPageClick(platform::LoWord(lParam), platform::HiWord(lParam));
      return;
    }
    if (c == CMD_CG_PAGE_BACK || c == CMD_CG_PAGE_NEXT) TurnCgPage(c == CMD_CG_PAGE_NEXT ? 1 : -1);
  }
  if (phase == SP_PHASE_ALBUM_CGMODE && c >= CMD_CG_HEROINE_FIRST && c <= CMD_CG_HEROINE_LAST) {
    ChooseHeroine(c - CMD_CG_HEROINE_FIRST);
    return;
  }
  if (phase == SP_PHASE_ANOTHER_LIST && c == CMD_LEFT_CLICK) {
    OnAnotherListClick(platform::LoWord(lParam), platform::HiWord(lParam));
    return;
  }
  if (phase == SP_PHASE_ALBUM_CGMODE_VIEW) {
    if (c == CMD_RIGHT_CLICK || c == CMD_LEFT_CLICK) PostRequest(CMD_LEFT_CLICK);
    return;
  }
  if (c >= CMD_SAVE_SLOT_1 && c <= CMD_SAVE_SLOT_10) {
    // Sent, so that the processor knows the slot before the dialog asks.
    processor_.SendMessage(WM_SP_UI_REQUEST, static_cast<platform::WPARAM>(c), 0);
    ShowConfirmDialog(CONFIRM_SAVE, c - CMD_SAVE_SLOT_1);
    return;
  }
  switch (c) {
    case CMD_CD_ON: case CMD_CD_OFF:
      context_.player.CDPlay = c == CMD_CD_ON ? 1 : 0;
      return;
    case CMD_MIDI_ON: case CMD_MIDI_OFF:
      context_.player.MIDIPlay = c == CMD_MIDI_ON ? 1 : 0;
      return;
    case CMD_WAVE_ON: case CMD_WAVE_OFF:
      context_.player.WAVEPlay = c == CMD_WAVE_ON ? 1 : 0;
      return;
    case CMD_SAVE_NO:
    case CMD_MENU_SAVE:
      ShowSaveLoadScreen(MODE_SAVE);
      return;
    case CMD_MENU_LOAD:
      ShowSaveLoadScreen(MODE_LOAD);
      return;
    case CMD_SCREEN_MODE_YES:
      // The flip stands even when the switch fails; the display then keeps its mode and says so.
      context_.player.DisplayMode = context_.player.DisplayMode == 0 ? 1 : 0;
      display_.ChangeScreenMode(context_.player.DisplayMode);
      [[fallthrough]];
    case CMD_SCREEN_MODE_NO:
      display_.screen().CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
      ShowGameMenu();
      return;
    case CMD_TITLE_START: case CMD_TITLE_CONTINUE: case CMD_TITLE_ANOTHER: case CMD_TITLE_ALBUM:
      buttons_.ClearButtons();
      PostRequest(c);
      return;
    case CMD_TITLE_END:
      EndProgram();
      return;
    case CMD_MENU_TITLE: case CMD_MENU_END:
      LeaveStory(c);
      return;
    case CMD_MENU_SCREEN_MODE:
      ShowConfirmDialog(CONFIRM_SCREEN_MODE, 0);
      return;
    case CMD_MENU_PREFERENCES:
      ShowPreferences();
      return;
    default:
      break;
  }
  if (c >= CMD_SPEED_1 && c <= CMD_SPEED_5) {
    context_.player.MessageSpeedSetting = c - CMD_SPEED_1 + 1;
    return;
  }
  // Everything else, the heroines of the CG room, the clicks beside the buttons and the right
  // click among them, is the processor's to judge by its phase.
  PostRequest(c);
}

void CScreenDispatcher::LeaveStory(int command) {
  buttons_.ClearButtons();
  display_.screen().CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
  display_.Repaint();
  display_.SetSceneKind(CVideoController::SCENE_BACKGROUND);
  PostRequest(command);
}

void CScreenDispatcher::CaptureWindow() { display_.CaptureWindow(); }

void CScreenDispatcher::BlackNextScreen() {
  display_.Picture(CVideoController::SLOT_WORK1).CopyFrom(display_.blackPicture());
}

void CScreenDispatcher::WipeToBlack() {
  BlackNextScreen();
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeStripe);
}

void CScreenDispatcher::CloseSaveScreen() { display_.PostMessage(platform::WM_RBUTTONUP, 0, 0); }

void CScreenDispatcher::EndProgram() {
  buttons_.ClearButtons();
  WipeToBlack();
  display_.CloseWithoutAsking();
}
