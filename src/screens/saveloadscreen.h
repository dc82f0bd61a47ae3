// The save/load screen's rows: the ten save slots with the date and time of each saved game, as
// the dispatcher lays them out as text buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/dib.h"

class CUserDataOperations;

// "SaveData.%-2d" and the local date and time of a save made `savedAt` (seconds since 1970, UTC),
// or dashes when the slot holds no game (savedAt below 0).
std::string SlotRowText(int slot, std::int64_t savedAt);
// Rows are a quarter of a line apart beyond the line itself.
inline int SlotRowHeight(int fontHeight) { return fontHeight * 5 / 4; }
// The part of the screen that is darkened (bounds included) in a mode of the screen.
CRect SaveLoadPanel(int mode, int rowHeight);

// One text button of the screen.
struct SaveLoadRow {
  int command = 0;
  int x = 0;
  int y = 0;
  std::string text;
};
// The ten slot rows of the slot list and, when continuing from the title, "Title→".
std::vector<SaveLoadRow> SaveLoadRows(int mode, const CUserDataOperations& slots, int rowHeight);
