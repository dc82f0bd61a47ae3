// The save/load screen in its three modes: the rows of the ten save slots over a darkened panel.
#include "screens/saveloadscreen.h"

#include <cstdio>
#include <ctime>

#include "common/sjis.h"
#include "display/videocontroller.h"
#include "scenario/userdataoperations.h"
#include "screens/screendispatcher.h"

namespace {

// Builds the save and load lists and shows them as text buttons. SaveLoadRows turns each slot's
// save time into a row with a command, a position and a text, and SaveLoadPanel chooses the area
// to darken. ShowSaveLoadScreen puts these together in a fixed order: background, dimming,
// heading, slot list, buttons, repaint.
constexpr int kRowX = 80;
constexpr int kFirstRowY = 90;
constexpr int kSlots = 10;
constexpr int kHeadingX = 50;
constexpr int kHeadingY = 50;
constexpr int kTitleButtonX = 490;
constexpr int kTitleButtonY = 405;
constexpr int kDimShift = 2;
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);

}  // namespace

std::string SlotRowText(int slot, std::int64_t savedAt) {
  char text[96];
  std::tm local{};
  const std::time_t t = static_cast<std::time_t>(savedAt);
  // A negative time, or one that localtime_r cannot convert, gives a row of dashes in place of the
  // date.
  if (savedAt < 0 || localtime_r(&t, &local) == nullptr) {
    std::snprintf(text, sizeof text, "SaveData.%-2d      ----/--/-- --:--:--", slot);
  } else {
    // The slot number is padded to two places so that the dates line up for slots 1 and 10.
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(text, sizeof text, "SaveData.%-2d      %04d/%02d/%02d %02d:%02d:%02d", slot, local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  }
  return text;
}

CRect SaveLoadPanel(int mode, int rowHeight) {
  // The height allows for one row more than the ten slots: a row height of 24 gives a bottom of 90
  // + 11 * 24 = 354.
  if (mode == CScreenDispatcher::MODE_LOAD_FROM_TITLE) return {50, 80, 590, kFirstRowY + (kSlots + 1) * rowHeight};
  return {0, 0, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight};
}

std::vector<SaveLoadRow> SaveLoadRows(int mode, const CUserDataOperations& slots, int rowHeight) {
  std::vector<SaveLoadRow> rows;
  // Both load modes share the same slot commands.
  const int first = mode == CScreenDispatcher::MODE_SAVE ? CScreenDispatcher::CMD_SAVE_SLOT_1 : CScreenDispatcher::CMD_LOAD_SLOT_1;
  for (int i = 1; i <= kSlots; ++i) {
    // Slots count from 1 but offsets from 0: at a row height of 24, slot 10 gets command first + 9
    // and y 306.
    rows.push_back({first + i - 1, kRowX, kFirstRowY + (i - 1) * rowHeight, SlotRowText(i, slots.SlotSaveTime(i))});
  }
  if (mode == CScreenDispatcher::MODE_LOAD_FROM_TITLE) {
    rows.push_back({CScreenDispatcher::CMD_LOAD_BACK, kTitleButtonX, kTitleButtonY, SJIS("Title→")});
  }
  return rows;
}

void CScreenDispatcher::ShowSaveLoadScreen(int mode) {
  // An unknown mode returns before anything is cleared, so the present buttons stay.
  if (mode != MODE_LOAD_FROM_TITLE && mode != MODE_LOAD && mode != MODE_SAVE) return;
  buttons_.ClearButtons();
  CDib& screen = display_.screen();
  if (mode == MODE_LOAD_FROM_TITLE) {
    // A background that does not load leaves the previous screen under the panel.
    display_.LoadLayerPicture(CVideoController::SLOT_SCREEN, context_.author.GraphicsDir + "other\\continue_back.ogf");
  } else {
    screen.CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
  }
  const int rowHeight = SlotRowHeight(display_.lineHeight());
  display_.DimRect(nullptr, SaveLoadPanel(mode, rowHeight), kDimShift);
  display_.Repaint();
  if (mode == MODE_LOAD) display_.DrawText(screen, kHeadingX, kHeadingY, SJIS("データのロード"), kWhite);
  if (mode == MODE_SAVE) display_.DrawText(screen, kHeadingX, kHeadingY, SJIS("データのセーブ"), kWhite);
  // The rows always come from the save folder as it is now.
  userData_.BuildSlotList();
  // The rows must come after the dimming, because AddTextButton cuts its background from the
  // screen as it is at that moment.
  for (const SaveLoadRow& row : SaveLoadRows(mode, userData_, rowHeight)) buttons_.AddTextButton(row.command, row.x, row.y, row.text);
  display_.Repaint();
}
