// The preferences screen's rows, the fields its commands set and its background.
#include "screens/preferencesscreen.h"

#include "app/engineapp.h"
#include "common/sjis.h"
#include "display/videocontroller.h"
#include "screens/screentext.h"

namespace {

// Holds the preference rows as data, translates between settings and command numbers in both
// directions, and draws the panel behind the rows. SelectedPreferenceCommand and
// ApplyPreferenceCommand are inverses over the same constants, so a changed number has to suit
// both. DrawBackground draws the heading and labels but no buttons.
constexpr CRect kPanel{40, 40, 600, 440};
constexpr int kDimShift = 2;
constexpr int kHeadingX = 150;
constexpr int kHeadingY = 100;

// First commands of the rows; a switch row's second button is "off".
constexpr int kCdOn = 257, kCdOff = 258;
constexpr int kMidiOn = 273, kMidiOff = 274;
constexpr int kWaveOn = 289, kWaveOff = 290;
constexpr int kSpeed1 = 305, kSpeed5 = 309;

PreferenceRow SwitchRow(const char* label, int y, int onCommand) {
  return {SjisFromUtf8(label), 100, y,
          {{onCommand, 300, y, "other\\ari_off.ogf", "other\\ari_on.ogf"},
           {onCommand + 1, 400, y, "other\\nashi_off.ogf", "other\\nashi_on.ogf"}}};
}

PreferenceRow SpeedRow() {
  PreferenceRow row{SjisFromUtf8("メッセージ速度"), 100, 270, {}};
  for (int speed = 1; speed <= 5; ++speed) {
    const std::string n = std::to_string(speed);
    // Speed 1 gets command 305 at x 300, and speed 5 gets 309 at x 500.
    row.buttons.push_back({kSpeed1 + speed - 1, 250 + 50 * speed, 270, "other\\" + n + "_off.ogf", "other\\" + n + "_on.ogf"});
  }
  return row;
}

}  // namespace

const std::vector<PreferenceRow>& PreferenceRows() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<PreferenceRow> rows = {SwitchRow("ＣＤ演奏", 150, kCdOn), SwitchRow("ＭＩＤＩ演奏", 190, kMidiOn),
                                                  SwitchRow("ＷＡＶＥ演奏", 230, kWaveOn), SpeedRow()};
  return rows;
}

int SelectedPreferenceCommand(const CEngineApp& settings, std::size_t row) {
  switch (row) {
    // "On" is one below "off": a field of 1 gives 257 and 0 gives 258. Any other value would name
    // no button of the row.
    case 0: return kCdOff - settings.CDPlay;
    case 1: return kMidiOff - settings.MIDIPlay;
    case 2: return kWaveOff - settings.WAVEPlay;
    // Speed 3 gives 305 - 1 + 3 = 307. Any row above 2 ends up here as well.
    default: return kSpeed1 - 1 + settings.MessageSpeedSetting;
  }
}

bool ApplyPreferenceCommand(CEngineApp& settings, int command) {
  if (command == kCdOn || command == kCdOff) settings.CDPlay = command == kCdOn ? 1 : 0;
  else if (command == kMidiOn || command == kMidiOff) settings.MIDIPlay = command == kMidiOn ? 1 : 0;
  else if (command == kWaveOn || command == kWaveOff) settings.WAVEPlay = command == kWaveOn ? 1 : 0;
  else if (command >= kSpeed1 && command <= kSpeed5) settings.MessageSpeedSetting = command - kSpeed1 + 1;
  else return false;
  return true;
}

void CPreferencesScreen::DrawBackground() {
  // Starting from the stored scene each time keeps repeated calls from darkening the panel
  // further.
  display_.screen().CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
  display_.DimRect(nullptr, kPanel, kDimShift);
  display_.Repaint();
  // The text is drawn after the dimming, which would otherwise darken it too.
  DrawScreenText(display_, kHeadingX, kHeadingY, SJIS("環境設定"));
  for (const PreferenceRow& row : PreferenceRows()) DrawScreenText(display_, row.labelX, row.labelY, row.label);
}
