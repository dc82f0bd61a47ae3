// The save/load screen's rows, panel and background.
#include "screens/saveloadscreen.h"

#include <cstdio>
#include <ctime>

#include "app/engineapp.h"
#include "common/sjis.h"
#include "display/videocontroller.h"
#include "savedata/userdata.h"
#include "screens/screentext.h"

namespace {

constexpr int kRowX = 80;
constexpr int kFirstRowY = 90;
constexpr int kHeadingX = 50;
constexpr int kHeadingY = 50;
constexpr int kTitleButtonX = 490;
constexpr int kTitleButtonY = 405;
constexpr int kDimShift = 2;

}  // namespace

std::string SlotRowText(int slot, const SlotHeader& header) {
  char text[96];
  if (!header.IsOccupied()) {
    std::snprintf(text, sizeof text, "SaveData.%-2d      ----/--/-- --:--:--", slot);
    return text;
  }
  const std::time_t saved = static_cast<std::time_t>(header.dwSaveTime);
  std::tm local{};
  localtime_r(&saved, &local);
  std::snprintf(text, sizeof text, "SaveData.%-2d      %04d/%02d/%02d %02d:%02d:%02d", slot, local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

CRect SaveLoadPanel(int mode, int rowHeight) {
  if (mode == SAVELOAD_CONTINUE) return {50, 80, 590, kFirstRowY + (kSlotCount + 1) * rowHeight};
  return {0, 0, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight};
}

std::vector<SaveLoadRow> SaveLoadRows(int mode, const std::vector<SlotHeader>& slots, int rowHeight) {
  std::vector<SaveLoadRow> rows;
  const int first = mode == SAVELOAD_SAVE ? kSaveSlotCommand : kLoadSlotCommand;
  for (int i = 1; i <= kSlotCount; ++i) {
    const std::size_t n = static_cast<std::size_t>(i - 1);
    rows.push_back({first + i - 1, kRowX, kFirstRowY + (i - 1) * rowHeight,
                    SlotRowText(i, n < slots.size() ? slots[n] : SlotHeader{})});
  }
  if (mode == SAVELOAD_CONTINUE) rows.push_back({kSaveLoadTitleCommand, kTitleButtonX, kTitleButtonY, SJIS("Title→")});
  return rows;
}

bool CSaveLoadScreen::DrawBackground(int mode) {
  if (mode != SAVELOAD_CONTINUE && mode != SAVELOAD_LOAD && mode != SAVELOAD_SAVE) return false;
  if (mode == SAVELOAD_CONTINUE) {
    // A background that does not load leaves the previous screen under the panel.
    display_.LoadLayerPicture(CVideoController::SLOT_SCREEN, theApp().GraphicsDir + "other\\continue_back.ogf");
  } else {
    display_.screen().CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
  }
  display_.DimRect(nullptr, SaveLoadPanel(mode, SlotRowHeight(ScreenTextMetrics(display_).tmHeight)), kDimShift);
  display_.Repaint();
  if (mode == SAVELOAD_LOAD) DrawScreenText(display_, kHeadingX, kHeadingY, SJIS("データのロード"));
  if (mode == SAVELOAD_SAVE) DrawScreenText(display_, kHeadingX, kHeadingY, SJIS("データのセーブ"));
  userData_.BuildSlotList();
  return true;
}
