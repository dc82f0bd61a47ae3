// The in-window dialog: the message boxes' buttons and answers, keyboard and mouse, and what it
// draws with the real font.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/cp932.h"

namespace platform {
namespace {

// Feeds window messages to the dialog and checks the answer each one brings, then draws it and
// reads pixels back. The tests build content with MessageBoxContent or by hand, wrap it in a
// Dialog and call Handle, which returns an empty optional until a message settles the answer.
// Mouse positions and sample points come from ButtonRect() and frame(), so a change of layout
// moves them along. Texts are kept in code page 932, so this helper converts the UTF-8 literals on
// the way in.
std::string Sjis(const char* utf8) { return *cp932::FromUtf8(utf8); }

// Goes back to UTF-8 so the labels compare equal to the literals written here.
std::vector<std::string> Labels(const DialogContent& c) {
  std::vector<std::string> out;
  for (const DialogButton& b : c.buttons) out.push_back(cp932::ToUtf8(b.label));
  return out;
}

// Packs the middle as a mouse message does, x first: a button from 100 to 180 and 300 to 330 gives
// (140, 315).
LPARAM Centre(const TextRect& r) { return MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

TEST(Dialog, MessageBoxesHaveTheButtonsAndAnswersOfTheirType) {
  const DialogContent ok = MessageBoxContent("a", "b", MB_OK | MB_ICONERROR);
  EXPECT_EQ(Labels(ok), (std::vector<std::string>{"OK"}));
  EXPECT_EQ(ok.escape, IDOK);
  const DialogContent okCancel = MessageBoxContent("a", "b", MB_OKCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(Labels(okCancel), (std::vector<std::string>{"OK", "キャンセル"}));
  EXPECT_EQ(okCancel.buttons[1].result, IDCANCEL);
  EXPECT_EQ(okCancel.escape, IDCANCEL);
  const DialogContent yesNo = MessageBoxContent("a", "b", MB_YESNO);
  EXPECT_EQ(Labels(yesNo), (std::vector<std::string>{"はい", "いいえ"}));
  EXPECT_EQ(yesNo.buttons[0].result, IDYES);
  EXPECT_EQ(yesNo.buttons[1].result, IDNO);
  // With no cancel answer, Escape has nothing to return and the box stays open.
  EXPECT_FALSE(yesNo.escape.has_value());
}

TEST(Dialog, KeyboardMovesTheFocusAndChooses) {
  struct Case {
    unsigned type;
    std::vector<int> keys;
    std::optional<int> answer;
  };
  // The focus starts on the first button, so Return alone gives OK. With two buttons, one step
  // left or right reaches the other. Y and N answer by themselves, without Return.
  const Case cases[] = {
      {MB_OK, {VK_RETURN}, IDOK},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_OKCANCEL, {VK_RETURN}, IDOK},
      {MB_OKCANCEL, {VK_RIGHT, VK_RETURN}, IDCANCEL},
      {MB_OKCANCEL, {VK_TAB, VK_TAB, VK_SPACE}, IDOK},  // Tab goes round
      {MB_OKCANCEL, {VK_LEFT, VK_SPACE}, IDCANCEL},
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNO, {VK_ESCAPE, 'Q'}, std::nullopt},  // no cancel on a yes/no box
      {MB_YESNO, {'N'}, IDNO},
      {MB_YESNO, {VK_DOWN, 'Y'}, IDYES},
  };
  for (const Case& c : cases) {
    Dialog dialog(MessageBoxContent("text", "caption", c.type));
    std::optional<int> answer;
    for (const int key : c.keys) {
      // Stops sending once there is an answer, so a later key cannot replace it with an empty one.
      if (!answer) answer = dialog.Handle(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    }
    EXPECT_EQ(answer, c.answer) << c.type << " after " << c.keys.size() << " keys";
  }
  // Closing the window gives the same answer as Escape.
  Dialog closing(MessageBoxContent("text", "caption", MB_OKCANCEL));
  EXPECT_EQ(closing.Handle(WM_CLOSE, 0, 0), IDCANCEL);
}

TEST(Dialog, AButtonIsChosenByPressingAndReleasingOverIt) {
  Dialog dialog(MessageBoxContent("text", "caption", MB_OKCANCEL));
  const LPARAM ok = Centre(dialog.ButtonRect(0));
  const LPARAM cancel = Centre(dialog.ButtonRect(1));
  EXPECT_EQ(dialog.Handle(WM_MOUSEMOVE, 0, cancel), std::nullopt);
  EXPECT_EQ(dialog.Handle(WM_LBUTTONDOWN, 0, cancel), std::nullopt);
  // The press already moves the focus, although only the release can answer.
  EXPECT_EQ(dialog.focus(), 1);
  EXPECT_EQ(dialog.Handle(WM_LBUTTONUP, 0, ok), std::nullopt);  // let go somewhere else
  EXPECT_EQ(dialog.Handle(WM_LBUTTONDOWN, 0, MakeLParam(2, 2)), std::nullopt);  // outside the dialog
  EXPECT_EQ(dialog.Handle(WM_LBUTTONUP, 0, MakeLParam(2, 2)), std::nullopt);
  // The two abandoned presses above must leave nothing behind that changes this one.
  EXPECT_EQ(dialog.Handle(WM_LBUTTONDOWN, 0, ok), std::nullopt);
  EXPECT_EQ(dialog.Handle(WM_LBUTTONUP, 0, ok), IDOK);
}

TEST(Dialog, LayoutFitsTheTextAndKeepsInsideThePicture) {
  Dialog small(MessageBoxContent("OK?", "", MB_OK));
  EXPECT_GE(small.frame().left, 40);
  EXPECT_LT(small.frame().right - small.frame().left, 300);
  // A long text wraps between characters and many lines are cut to what fits.
  std::string long_text;
  // Gives 400 characters without a space, so there is no word break to wrap at.
  for (int i = 0; i < 100; ++i) long_text += Sjis("長い文章");
  long_text += "\r\nend";
  Dialog big(MessageBoxContent(long_text, Sjis("題"), MB_YESNO));
  EXPECT_GE(big.frame().left, 40);
  // 600 is 640 - 40 and 440 below is 480 - 40: the same margin of 40 on every side.
  EXPECT_LE(big.frame().right, 600);
  EXPECT_GE(big.frame().top, 40);
  EXPECT_LE(big.frame().bottom, 440);
  EXPECT_LT(big.ButtonRect(0).right, big.ButtonRect(1).left);
  EXPECT_LE(big.ButtonRect(1).bottom, big.frame().bottom);
  // A dialog of its own content: any buttons, the focus where it was asked for.
  DialogContent custom{"", "x", {{"A", 10}, {"B", 20}, {"C", 30}}, 2, 10};
  // The focus index 2 counts from zero, so Return picks C and its 30.
  Dialog three(custom);
  EXPECT_EQ(three.Handle(WM_KEYDOWN, VK_RETURN, 0), 30);
  // Content without buttons still gets one, so the dialog can be answered.
  EXPECT_EQ(Dialog(DialogContent{}).content().buttons.size(), 1u);
}

DialogContent TwoRows() {
  DialogContent c{"", "x", {{"OK", IDOK}, {"Cancel", IDCANCEL}}, 0, IDCANCEL, {}};
  c.rows = {{"volume", {"0", "50", "100"}, 2}, {"mode", {"a", "b"}, 0}};
  return c;
}

// Rows take Up/Down/Tab with the buttons, change with Left/Right (stopping at the ends), and
// Enter on a row takes the default button; the buttons work as before.
TEST(Dialog, RowsChangeWithTheArrowsAndTheFocusGoesOnToTheButtons) {
  struct Case {
    std::vector<int> keys;
    std::optional<int> answer;
    int volume, mode;
  };
  const Case cases[] = {
      {{VK_RETURN}, IDOK, 2, 0},
      {{VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_SPACE}, IDOK, 0, 0},
      {{VK_DOWN, VK_RIGHT, VK_RIGHT, VK_ESCAPE}, IDCANCEL, 2, 1},
      {{VK_TAB, VK_TAB, VK_RIGHT, VK_RETURN}, IDCANCEL, 2, 0},     // Left/Right go between the buttons
      {{VK_UP, VK_LEFT, VK_RETURN}, IDOK, 2, 0},                   // Up from the first row: the last button
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_LEFT, VK_RETURN}, IDOK, 1, 0},  // round to the first row
  };
  for (const Case& c : cases) {
    Dialog dialog(TwoRows());
    std::optional<int> answer;
    for (const int key : c.keys) {
      if (!answer) answer = dialog.Handle(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    }
    EXPECT_EQ(answer, c.answer) << c.keys.size() << " keys";
    EXPECT_EQ(dialog.content().rows[0].chosen, c.volume) << c.keys.size() << " keys";
    EXPECT_EQ(dialog.content().rows[1].chosen, c.mode) << c.keys.size() << " keys";
  }
}

TEST(Dialog, AClickOnARowsValueStepsByItsHalfAndFocusesIt) {
  Dialog dialog(TwoRows());
  const TextRect volume = dialog.RowValueRect(0);
  const TextRect mode = dialog.RowValueRect(1);
  EXPECT_GT(volume.left, dialog.frame().left);
  EXPECT_LE(volume.right, dialog.frame().right);
  EXPECT_LE(volume.bottom, mode.top);
  EXPECT_LT(mode.bottom, dialog.ButtonRect(0).top);
  dialog.Handle(WM_LBUTTONDOWN, 0, MakeLParam(volume.left + 2, volume.top + 2));
  dialog.Handle(WM_LBUTTONUP, 0, MakeLParam(volume.left + 2, volume.top + 2));
  EXPECT_EQ(dialog.content().rows[0].chosen, 1);
  EXPECT_TRUE(dialog.NeedsDrawing());
  dialog.Handle(WM_LBUTTONDOWN, 0, MakeLParam(mode.right - 2, mode.top + 2));
  dialog.Handle(WM_LBUTTONDOWN, 0, MakeLParam(mode.right - 2, mode.top + 2));  // no further than the last
  EXPECT_EQ(dialog.content().rows[1].chosen, 1);
  EXPECT_EQ(dialog.focus(), 1);
  EXPECT_EQ(dialog.Handle(WM_LBUTTONDOWN, 0, Centre(dialog.ButtonRect(1))), std::nullopt);
  EXPECT_EQ(dialog.focus(), 3);
  EXPECT_EQ(dialog.Handle(WM_LBUTTONUP, 0, Centre(dialog.ButtonRect(1))), IDCANCEL);
  // A choice out of range is shown as the nearest; a row without choices has an empty one.
  DialogContent odd = TwoRows();
  odd.rows[0].chosen = 9;
  odd.rows[1].choices.clear();
  Dialog clamped(odd);
  EXPECT_EQ(clamped.content().rows[0].chosen, 2);
  EXPECT_EQ(clamped.content().rows[1].choices.size(), 1u);
}

TEST(Dialog, DrawsWhiteOnBlackOverTheDimmedPicture) {
  std::unique_ptr<TextRenderer> font = TextRenderer::Create("");
  if (!font) GTEST_SKIP() << "no Japanese font installed";
  const int stride = PixelStride(640);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * 480, 200);
  const PixelBuffer picture{bits.data(), 640, 480, stride};
  const auto at = [&](int x, int y) { return bits[static_cast<std::size_t>(479 - y) * stride + 3 * x]; };
  Dialog dialog(MessageBoxContent(Sjis("終了してもよろしいですか？"), Sjis("題名"), MB_OKCANCEL));
  EXPECT_TRUE(dialog.NeedsDrawing());
  dialog.Draw(picture, *font);
  EXPECT_FALSE(dialog.NeedsDrawing());
  const TextRect& frame = dialog.frame();
  EXPECT_EQ(at(5, 5), 100);                                         // the picture behind, dimmed
  EXPECT_EQ(at(frame.left, (frame.top + frame.bottom) / 2), 255);   // the white border
  EXPECT_EQ(at(frame.left + 4, frame.top + 4), 0);                  // the black panel
  const TextRect& ok = dialog.ButtonRect(0);
  const TextRect& cancel = dialog.ButtonRect(1);
  EXPECT_EQ(at(ok.left + 3, ok.top + 3), 255);  // the focused button is white
  EXPECT_EQ(at(cancel.left + 3, cancel.top + 3), 0);
  // The text is there: white pixels on the panel's text line.
  int lit = 0;
  for (int x = frame.left + 8; x < frame.right - 8; ++x) {
    for (int y = frame.top + 60; y < frame.top + 85; ++y) lit += at(x, y) > 128;
  }
  EXPECT_GT(lit, 100);
  // Moving the focus asks for a new drawing, which shows it.
  dialog.Handle(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_TRUE(dialog.NeedsDrawing());
  dialog.Draw(picture, *font);
  EXPECT_EQ(at(cancel.left + 3, cancel.top + 3), 255);
  EXPECT_EQ(at(ok.left + 3, ok.top + 3), 0);

  // The focused row's value is inverted as a focused button is; the others are black.
  Dialog rows(TwoRows());
  rows.Draw(picture, *font);
  EXPECT_EQ(at(rows.RowValueRect(0).left + 3, rows.RowValueRect(0).top + 3), 255);
  EXPECT_EQ(at(rows.RowValueRect(1).left + 3, rows.RowValueRect(1).top + 3), 0);
  EXPECT_EQ(at(rows.ButtonRect(0).left + 3, rows.ButtonRect(0).top + 3), 0);
}

}  // namespace
}  // namespace platform
