// The preferences screen: music on or off per device and the message speed, four radio groups
// over the darkened scene. A choice takes effect in the configuration at once; the configuration
// is written back when the program ends, so there is no OK or cancel.
#pragma once

#include <string>
#include <vector>

class CEngineApp;
class CVideoController;

// One radio button: its command, top-left corner and pictures below the graphics folder.
struct PreferenceButton {
  int command = 0;
  int x = 0;
  int y = 0;
  std::string offImage;
  std::string onImage;
};

// One row: the label drawn into the screen and its radio group.
struct PreferenceRow {
  std::string label;
  int labelX = 0;
  int labelY = 0;
  std::vector<PreferenceButton> buttons;
};

// The CD, MIDI, WAVE and message-speed rows, in that order.
const std::vector<PreferenceRow>& PreferenceRows();
// The command of the button that the configuration selects in row `row` (0-3).
int SelectedPreferenceCommand(const CEngineApp& settings, std::size_t row);
// Sets the field a preferences command stands for; false for any other command.
bool ApplyPreferenceCommand(CEngineApp& settings, int command);

class CPreferencesScreen {
 public:
  explicit CPreferencesScreen(CVideoController& display) : display_(display) {}

  // The scene darkened inside the menu's panel, repainted, with the heading and the row labels.
  void DrawBackground();

 private:
  CVideoController& display_;
};
