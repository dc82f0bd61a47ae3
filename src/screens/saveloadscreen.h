// The save/load screen: the ten save slots as rows of text buttons with the date and time of each
// saved game, over a darkened panel. One screen serves the title's continue and the game menu's
// load and save.
#pragma once

#include <string>
#include <vector>

#include "display/dib.h"
#include "savedata/userdatafile.h"

class CVideoController;
class CUserData;

enum SaveLoadMode : int {
  SAVELOAD_CONTINUE = 0,  // from the title: its own background, "Title→" back to the title
  SAVELOAD_LOAD = 1,      // from the game menu, over the scene
  SAVELOAD_SAVE = 2,      // from the game menu, over the scene; a row asks to save
};

// Commands of the rows: the title button, slot 1's load row and slot 1's save row (slot i adds
// i - 1).
inline constexpr int kSaveLoadTitleCommand = 513;
inline constexpr int kLoadSlotCommand = 514;
inline constexpr int kSaveSlotCommand = 545;

// "SaveData.%-2d" and the local date and time the slot was saved, or dashes for a slot that
// holds no game.
std::string SlotRowText(int slot, const SlotHeader& header);
// Rows are a quarter of a line apart beyond the line itself.
inline int SlotRowHeight(int fontHeight) { return fontHeight * 5 / 4; }
// The part of the screen that is darkened (bounds included).
CRect SaveLoadPanel(int mode, int rowHeight);

// One text button of the screen.
struct SaveLoadRow {
  int command = 0;
  int x = 0;
  int y = 0;
  std::string text;
};
// The ten slot rows (slots.size() may be short: missing records are empty slots) and, when
// continuing from the title, "Title→".
std::vector<SaveLoadRow> SaveLoadRows(int mode, const std::vector<SlotHeader>& slots, int rowHeight);

class CSaveLoadScreen {
 public:
  CSaveLoadScreen(CVideoController& display, CUserData& userData) : display_(display), userData_(userData) {}

  // The background, the darkened panel and the heading into the screen, repainted; then the
  // slot headers are read again from the save folder. Modes other than 0, 1 and 2 do nothing
  // and give false.
  bool DrawBackground(int mode);

 private:
  CVideoController& display_;
  CUserData& userData_;
};
