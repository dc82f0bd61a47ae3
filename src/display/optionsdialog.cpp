// The options overlay's rows: each a setting with the values a player picks from.
#include "display/optionsdialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/sjis.h"

namespace {

enum Row : std::size_t { ROW_MUSIC, ROW_TEXT, ROW_AUTO, ROW_SKIP, ROW_SCALING, ROW_SCREEN, ROW_COUNT };

// The steps of a numeric row; a value the file holds between them is offered as well.
std::vector<int> StepsWith(std::vector<int> steps, int value) {
  if (std::find(steps.begin(), steps.end(), value) == steps.end()) {
    steps.insert(std::upper_bound(steps.begin(), steps.end(), value), value);
  }
  return steps;
}

std::vector<int> MusicSteps(int value) { return StepsWith({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, value); }
std::vector<int> TextSteps(int value) { return StepsWith({0, 1, 2, 3, 5, 8, 10, 15, 20, 30, 40, 60, 80, 100}, value); }
std::vector<int> AutoSteps(int value) { return StepsWith({25, 50, 75, 100, 125, 150, 200, 300, 400}, value); }

std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

platform::DialogChoiceRow NumberRow(const char* label, const std::vector<int>& steps, int value, const char* format) {
  platform::DialogChoiceRow row{label, {}, 0};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    row.choices.push_back(Format(format, steps[i]));
    if (steps[i] == value) row.chosen = static_cast<int>(i);
  }
  return row;
}

int StepAt(const std::vector<int>& steps, const platform::DialogChoiceRow& row) {
  return steps[static_cast<std::size_t>(std::clamp(row.chosen, 0, static_cast<int>(steps.size()) - 1))];
}

}  // namespace

platform::DialogContent OptionsDialogContent(const PlayerComforts& comforts, int displayMode) {
  platform::DialogContent content;
  content.caption = SJIS("オプション");
  content.text = SJIS("↑↓で項目を選び、←→で変えます");
  content.buttons = {{"OK", platform::IDOK}, {SJIS("キー一覧"), kKeyListAnswer}, {SJIS("キャンセル"), platform::IDCANCEL}};
  content.escape = platform::IDCANCEL;
  content.rows.resize(ROW_COUNT);
  content.rows[ROW_MUSIC] = NumberRow(SJIS("音楽の音量"), MusicSteps(comforts.MusicVolume), comforts.MusicVolume, "%d%%");
  content.rows[ROW_TEXT] = NumberRow(SJIS("文字の速さ"), TextSteps(comforts.TextSpeed), comforts.TextSpeed, SJIS("1字%dミリ秒"));
  // 0 leaves the speed to the five steps of the game's own settings screen.
  content.rows[ROW_TEXT].choices[0] = SJIS("ゲームの設定");
  content.rows[ROW_AUTO] = NumberRow(SJIS("オートの待ち時間"), AutoSteps(comforts.AutoSpeed), comforts.AutoSpeed, "%d%%");
  content.rows[ROW_SKIP] = {SJIS("F3のスキップ"), {SJIS("既読のみ"), SJIS("すべて")}, static_cast<int>(comforts.Skip)};
  content.rows[ROW_SCALING] = {SJIS("拡大のしかた"),
                               {SJIS("自動"), SJIS("整数倍"), SJIS("画面に合わせる")},
                               static_cast<int>(comforts.Scaling)};
  content.rows[ROW_SCREEN] = {SJIS("画面"), {SJIS("ウィンドウ"), SJIS("フルスクリーン")}, displayMode != 0 ? 1 : 0};
  return content;
}

ChosenOptions ReadOptionsDialog(const platform::DialogContent& content, const PlayerComforts& shown, int displayMode) {
  const std::vector<platform::DialogChoiceRow>& rows = content.rows;
  ChosenOptions chosen{shown, displayMode};
  PlayerComforts& c = chosen.comforts;
  // The steps are those the rows were made with, so the index finds the value again.
  c.MusicVolume = StepAt(MusicSteps(shown.MusicVolume), rows[ROW_MUSIC]);
  c.TextSpeed = StepAt(TextSteps(shown.TextSpeed), rows[ROW_TEXT]);
  c.AutoSpeed = StepAt(AutoSteps(shown.AutoSpeed), rows[ROW_AUTO]);
  c.Skip = rows[ROW_SKIP].chosen == 1 ? SkipMode::All : SkipMode::Read;
  c.Scaling = static_cast<ScalingMode>(std::clamp(rows[ROW_SCALING].chosen, 0, 2));
  const bool fullScreen = rows[ROW_SCREEN].chosen == 1;
  if (fullScreen != (displayMode != 0)) chosen.displayMode = fullScreen ? 1 : 0;
  return chosen;
}

platform::DialogContent KeyListDialogContent() {
  // Two columns in the dialog's fixed cells: the key, then what it does.
  constexpr std::size_t kKeyColumn = 19;
  constexpr std::array<std::array<const char*, 2>, 11> kKeys = {{
      {"F1", "オプション"},
      {"F2 / F3", "オート / スキップ"},
      {"Ctrl", "押している間スキップ"},
      {"ホイール上・PageUp", "履歴"},
      {"F12", "スクリーンショット"},
      {"Alt+Enter・Tab", "ウィンドウ/フルスクリーン"},
      {"Alt+Space", "バージョン情報"},
      {"パッド A", "左クリック"},
      {"パッド B・Start", "右クリック"},
      {"パッド 方向", "選択肢・ボタンへ"},
      {"パッド LB・RB", "履歴・スキップ"},
  }};
  platform::DialogContent content;
  content.caption = SJIS("キー一覧");
  for (const auto& [key, what] : kKeys) {
    std::string line = SjisFromUtf8(key);
    line.resize(std::max(line.size() + 1, kKeyColumn), ' ');
    if (!content.text.empty()) content.text += "\n";
    content.text += line + SjisFromUtf8(what);
  }
  content.buttons = {{"OK", platform::IDOK}};
  content.escape = platform::IDOK;
  return content;
}
