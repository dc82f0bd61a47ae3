// The game menu over the story and the confirmation dialog, both drawn as text on the dimmed scene.
#include <cstdio>

#include "common/sjis.h"
#include "display/videocontroller.h"
#include "scenario/userdataoperations.h"
#include "screens/screendispatcher.h"

namespace {

// Each colour byte shifted right by two: a quarter of the brightness.
constexpr int kDimShift = 2;
constexpr CRect kMenuPanel{40, 40, 600, 440};  // bounds included
constexpr CRect kWholeScreen{0, 0, 640, 480};
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);

struct MenuItem {
  int command;
  const char* text;  // UTF-8
  int y;
};
constexpr int kMenuX = 100;

std::string Formatted(const char* format, int value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

void CScreenDispatcher::ShowGameMenu() {
  static const MenuItem kItems[] = {
      {CMD_MENU_SAVE, "セーブする", 100},          {CMD_MENU_LOAD, "ロードする", 130},
      {CMD_MENU_TITLE, "タイトルに戻る", 160},     {CMD_MENU_SCREEN_MODE, "画面モード変更", 190},
      {CMD_MENU_PREFERENCES, "環境設定", 220},     {CMD_MENU_END, "ゲームを終了", 270},
  };
  buttons_.ClearButtons();
  display_.DimRect(nullptr, kMenuPanel, kDimShift);
  display_.Repaint();
  // Each item is cut from the dimmed screen: grey on the dark panel, white when hovered.
  for (const MenuItem& item : kItems) buttons_.AddTextButton(item.command, kMenuX, item.y, SjisFromUtf8(item.text));
  display_.Repaint();
}

void CScreenDispatcher::ShowConfirmDialog(int kind, int slot) {
  buttons_.ClearButtons();
  std::string message;
  int yes = 0;
  if (kind == CONFIRM_SAVE) {
    message = Formatted(userData_.SlotInUse(slot + 1) ? SJIS("データを %d番のファイルに上書き保存します。")
                                                      : SJIS("データを %d番のファイルに保存します。"),
                        slot + 1);
    yes = CMD_SAVE_YES;
  } else if (kind == CONFIRM_SCREEN_MODE) {
    message = context_.player.DisplayMode != 0 ? SJIS("ウィンドウモードに変更します。") : SJIS("フルスクリーンモードに変更します。");
    yes = CMD_SCREEN_MODE_YES;
  }
  CDib& screen = display_.screen();
  screen.CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK1));
  display_.DimRect(nullptr, kWholeScreen, kDimShift);
  display_.Repaint();
  const std::string question = SJIS("よろしいですか？");
  const int a = display_.averageCharWidth();
  display_.DrawText(screen, 320 - display_.TextWidth(message) / 2, 180, message, kWhite);
  display_.DrawText(screen, 320 - display_.TextWidth(question) / 2, 210, question, kWhite);
  display_.DrawText(screen, 320 - a, 290, SJIS("／"), kWhite);
  buttons_.AddTextButton(yes, 240 - 2 * a, 290, SJIS("はい"));
  buttons_.AddTextButton(yes + 1, 400 - 3 * a, 290, SJIS("いいえ"));
  display_.Repaint();
}
