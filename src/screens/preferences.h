// The preferences screen's rows: music on or off per device and the message speed, each row a
// label and a radio group.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/settings.h"
#include "screens/imagebutton.h"

struct PreferenceRow {
  std::string label;  // drawn into the screen at (labelX, labelY)
  int labelX = 0;
  int labelY = 0;
  std::vector<RadioEntry> buttons;  // pictures below the graphics folder
};

// The CD, MIDI, WAVE and message-speed rows, in that order.
const std::vector<PreferenceRow>& PreferenceRows();
// The command of the button that the preferences select in row `row` (0-3).
int SelectedPreferenceCommand(const PlayerPreferences& preferences, std::size_t row);
