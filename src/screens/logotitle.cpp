// The start-up logo sequence and the title screen.
#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/videocontroller.h"
#include "platform/window.h"
#include "scenario/processormessages.h"
#include "screens/screendispatcher.h"

namespace {

// Plays the start-up logo and builds the title screen. Both place the coming picture in SLOT_WORK1
// and let ScreenUpdate bring it into SLOT_SCREEN with a named transition. The logo run goes from
// black to white, to the logo, and back to black, then posts CMD_LOGO_DONE instead of calling the
// title screen itself.
constexpr const char* kOverlap = "ORVEX_DEF_OVERLAP_SCREEN";
constexpr const char* kWipeGrid = "ORVEX_DEF_WIPE_GRID";
constexpr std::uint32_t kLogoHoldMs = 500;

struct TitleItem {
  int command;
  int y;
  const char* name;  // other\title\<name>_s.ogf and _l.ogf
};
constexpr TitleItem kTitleItems[] = {
    {CScreenDispatcher::CMD_TITLE_START, 208, "start"},     {CScreenDispatcher::CMD_TITLE_CONTINUE, 256, "continue"},
    {CScreenDispatcher::CMD_TITLE_ANOTHER, 308, "another"}, {CScreenDispatcher::CMD_TITLE_ALBUM, 363, "album"},
    {CScreenDispatcher::CMD_TITLE_END, 412, "end"},
};
constexpr int kTitleButtonX = 181;

}  // namespace

void CScreenDispatcher::LoadNextScreen(const std::string& path) {
  // A picture that does not load leaves the one there before.
  CDib picture;
  if (display_.LoadPicture(picture, path) == 0) display_.Picture(CVideoController::SLOT_WORK1).CopyFrom(picture);
}

void CScreenDispatcher::RunLogoSequence() {
  CVideoController& vc = display_;
  // This is the same slot that LoadNextScreen fills, so direct copies and loaded pictures take the
  // same route to the screen.
  CDib& next = vc.Picture(CVideoController::SLOT_WORK1);
  if (!vc.cursorHiddenFlag()) vc.ShowCursor(false);
  vc.SetCursorHiddenFlag(true);
  vc.screen().CopyPixelsFrom(vc.blackPicture());
  vc.Repaint();
  next.CopyFrom(vc.whitePicture());
  vc.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kOverlap);
  Log("%s", SJIS("Over後１\n"));
  // If the logo does not load, the slot still holds white and the next transition runs from white
  // to white.
  LoadNextScreen(context_.author.GraphicsDir + "other\\brand_logo.ogf");
  Log("%s", SJIS("LoadPNG後１\n"));
  vc.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kOverlap);
  Log("%s", SJIS("LoadPNG後２\n"));
  // Clicks and keys during the logo are lost in this wait.
  PumpWait(display_.queue(), kLogoHoldMs);
  next.CopyFrom(vc.blackPicture());
  vc.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kOverlap);
  // The pointer stays hidden through the opening movie; the title shows it again.
  vc.SetCursorHiddenFlag(false);
  PostRequest(CMD_LOGO_DONE);
}

void CScreenDispatcher::ShowTitleScreen() {
  const std::string& dir = context_.author.GraphicsDir;
  buttons_.ClearButtons();
  // An item whose pictures fail to load is left out by AddImageButton, and the rest still appear.
  for (const TitleItem& item : kTitleItems) {
    const std::string base = std::string("other\\title\\") + item.name;
    // The _l picture serves as both down and lit, so pressing a hovered item does not change its
    // look. The flags can be 0 because AddImageButton adds the hover flag.
    buttons_.AddImageButton(item.command, 0, kTitleButtonX, item.y, dir, base + "_s.ogf", base + "_l.ogf", base + "_l.ogf");
  }
  LoadNextScreen(dir + "other\\title\\game_title_2.ogf");
  // The buttons are already in the list at this point, so the transition can bring them in with
  // the background.
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
  display_.Repaint();
}
