// The preferences screen: the music switches and the message speed. A choice takes effect in the
// configuration at once (the command router sets the field) and is written back when the
// program ends, so there is no OK or cancel.
#include "screens/preferences.h"

#include "common/sjis.h"
#include "display/videocontroller.h"
#include "screens/screendispatcher.h"

namespace {

constexpr CRect kPanel{40, 40, 600, 440};  // bounds included, as the game menu's
constexpr int kDimShift = 2;
constexpr int kHeadingX = 150;
constexpr int kHeadingY = 100;
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);

// An on/off row: the ari pictures say "on", the nashi pictures "off".
PreferenceRow SwitchRow(const char* label, int y, int onCommand) {
  return {SjisFromUtf8(label), 100, y,
          {{onCommand, 300, y, "", "other\\ari_off.ogf", "other\\ari_on.ogf"},
           {onCommand + 1, 400, y, "", "other\\nashi_off.ogf", "other\\nashi_on.ogf"}}};
}

PreferenceRow SpeedRow() {
  PreferenceRow row{SjisFromUtf8("メッセージ速度"), 100, 270, {}};
  for (int speed = 1; speed <= 5; ++speed) {
    const std::string n = std::to_string(speed);
    row.buttons.push_back({CScreenDispatcher::CMD_SPEED_1 + speed - 1, 250 + 50 * speed, 270, "", "other\\" + n + "_off.ogf",
                           "other\\" + n + "_on.ogf"});
  }
  return row;
}

}  // namespace

const std::vector<PreferenceRow>& PreferenceRows() {
  static const std::vector<PreferenceRow> rows = {
      SwitchRow("ＣＤ演奏", 150, CScreenDispatcher::CMD_CD_ON), SwitchRow("ＭＩＤＩ演奏", 190, CScreenDispatcher::CMD_MIDI_ON),
      SwitchRow("ＷＡＶＥ演奏", 230, CScreenDispatcher::CMD_WAVE_ON), SpeedRow()};
  return rows;
}

int SelectedPreferenceCommand(const PlayerPreferences& settings, std::size_t row) {
  switch (row) {
    case 0: return CScreenDispatcher::CMD_CD_OFF - settings.CDPlay;
    case 1: return CScreenDispatcher::CMD_MIDI_OFF - settings.MIDIPlay;
    case 2: return CScreenDispatcher::CMD_WAVE_OFF - settings.WAVEPlay;
    default: return CScreenDispatcher::CMD_SPEED_1 - 1 + settings.MessageSpeedSetting;
  }
}

void CScreenDispatcher::ShowPreferences() {
  buttons_.ClearButtons();
  CDib& screen = display_.screen();
  screen.CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
  display_.DimRect(nullptr, kPanel, kDimShift);
  display_.Repaint();
  display_.DrawText(screen, kHeadingX, kHeadingY, SJIS("環境設定"), kWhite);
  const std::vector<PreferenceRow>& rows = PreferenceRows();
  for (const PreferenceRow& row : rows) display_.DrawText(screen, row.labelX, row.labelY, row.label, kWhite);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // A picture that does not load leaves the rest of its group out; the other rows still come.
    std::vector<RadioEntry> entries = rows[r].buttons;
    buttons_.AddRadioGroup(entries, SelectedPreferenceCommand(context_.player, r), context_.author.GraphicsDir);
  }
  display_.Repaint();
}
