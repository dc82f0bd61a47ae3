// The save/load screen: its row texts, the ten rows at their places pixel for pixel, the darkened
// panels, "Title→", the commands of its rows and the slot headers read from the save folder,
// damaged and missing files among them.
#include "common/sjis.h"
#include "screens/saveloadscreen.h"
#include "slotscreenstest.h"

namespace screens_test {
namespace {

// 2000-01-02 03:04:05 UTC.
constexpr std::uint32_t kSavedAt = 946782245;
// The dimmed colour is the scene shifted right by two bits: 40, 80, 160 become 10, 20, 40.
constexpr Px kScene{40, 80, 160};
constexpr Px kDimScene{10, 20, 40};

TEST(SlotRowText, EmptyAndSavedRowsInLocalTime) {
  // The row text shows local time, so the zone must be fixed or the expected strings would depend
  // on the machine.
  ScopedTimeZone utc("UTC0");
  // A time of -1 marks an empty slot, whereas 0 is a real time and prints as 1970. The name is
  // padded to 17 characters, so SaveData.1 is followed by seven spaces and SaveData.10 by six, and
  // the dates line up.
  EXPECT_EQ(SlotRowText(1, -1), "SaveData.1       ----/--/-- --:--:--");
  EXPECT_EQ(SlotRowText(3, kSavedAt), "SaveData.3       2000/01/02 03:04:05");
  EXPECT_EQ(SlotRowText(10, 0), "SaveData.10      1970/01/01 00:00:00");
  EXPECT_EQ(SlotRowText(10, -1), "SaveData.10      ----/--/-- --:--:--");
  // The largest stored time is in 2106; it prints with a four-digit year like any other.
  EXPECT_EQ(SlotRowText(10, 0xFFFFFFFFu), "SaveData.10      2106/02/07 06:28:15");
  // In this notation the sign counts westward, so JST-9 is nine hours ahead of UTC and 03:04:05
  // becomes 12:04:05.
  ScopedTimeZone tokyo("JST-9");
  EXPECT_EQ(SlotRowText(3, kSavedAt), "SaveData.3       2000/01/02 12:04:05");
  // Twelve hours earlier is 15:04:05 UTC on January 1st; nine hours more carry it past midnight,
  // so the date has to be converted along with the time.
  EXPECT_EQ(SlotRowText(2, kSavedAt - 12 * 3600), "SaveData.2       2000/01/02 00:04:05");
}

// Puts a plain scene behind the save/load screen and offers the two readings its tests share: the
// row texts and whether a pixel was darkened.
class SaveLoadScreenTest : public SlotScreensTest {
 protected:
  void SetUp() override {
    SlotScreensTest::SetUp();
    vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(Solid(640, 480, kScene));
  }
  // The texts of the rows as buttons, in list order.
  std::vector<std::string> RowTexts() {
    std::vector<std::string> texts;
    // Takes in whatever buttons are listed, so a screen that offers "Title→" yields eleven texts
    // and not ten.
    for (const auto& b : screens.buttons().buttons()) texts.push_back(b->text);
    return texts;
  }
  // Tells whether a screen pixel is exactly a quarter of c in each channel, rounded down: 200,
  // 100, 52 gives 50, 25, 13.
  bool Dimmed(int x, int y, Px c) {
    return ScreenAt(x, y) == Px{static_cast<std::uint8_t>(c[0] >> 2), static_cast<std::uint8_t>(c[1] >> 2),
                                static_cast<std::uint8_t>(c[2] >> 2)};
  }
};

TEST_F(SaveLoadScreenTest, TenSaveRowsPixelForPixelAtTheirPlaces) {
  ScopedTimeZone utc("UTC0");
  // Two slots that are not neighbours and hold different times, so a header shown in the wrong row
  // is noticed.
  game.folder.Write("save/SAVE02.ODT", SlotFile(kSavedAt));
  game.folder.Write("save/SAVE07.ODT", SlotFile(kSavedAt + 3600));
  screens.ShowSaveLoadScreen(CScreenDispatcher::MODE_SAVE);

  // The screen picture: the scene darkened everywhere and the heading; the rows are buttons.
  CDib expected = Solid(640, 480, kDimScene);
  // The heading is drawn after the darkening, so it stays pure white.
  vc.DrawText(expected, 50, 50, Sjis("データのセーブ"), platform::Rgb(255, 255, 255));
  // Compares the whole picture, so a row painted into the screen rather than kept as a button
  // would fail here.
  ASSERT_TRUE(std::equal(expected.pixels(), expected.pixels() + expected.pixelSize(), vc.screen().pixels()));

  const int h = RowHeight();
  ASSERT_EQ(screens.buttons().buttons().size(), 10u);
  // Two complete pictures with the rows in grey and in white. The window check picks from one or
  // the other for each pixel, according to the row it lies in.
  CDib grey = expected, white = expected;
  std::vector<CRect> rects;
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const ImageButton& b = *screens.buttons().buttons()[static_cast<std::size_t>(i - 1)];
    const std::int64_t savedAt = i == 2 ? std::int64_t{kSavedAt} : i == 7 ? std::int64_t{kSavedAt} + 3600 : -1;
    // Save rows have the ids 545 to 554 for slots 1 to 10.
    EXPECT_EQ(b.id, 544 + i);
    EXPECT_EQ(b.text, SlotRowText(i, savedAt));
    const int y = 90 + (i - 1) * h;
    EXPECT_EQ(b.rect.left, 80);
    EXPECT_EQ(b.rect.top, y);
    // The extra pixel in width and height leaves room for the pressed picture, whose text is
    // shifted by one pixel both ways.
    EXPECT_EQ(b.rect.Width(), vc.TextWidth(b.text) + 1);
    EXPECT_EQ(b.rect.Height(), vc.lineHeight() + 1);
    vc.DrawText(grey, 80, y, b.text, platform::Rgb(160, 160, 160));
    vc.DrawText(white, 80, y, b.text, platform::Rgb(255, 255, 255));
    rects.push_back(b.rect);
  }
  EXPECT_EQ(rects[1].top - rects[0].top, h);
  EXPECT_EQ(RowTexts()[6], "SaveData.7       2000/01/02 04:04:05");
  // The window: grey rows on the darkened scene; the row under the pointer turns white.
  const auto windowMatches = [&](const CDib& inRows, int litRow) {
    // Finds the row a pixel lies in, with the right and bottom edges outside, and takes the
    // expected colour from the matching picture. Row -1 is the bare screen. The first difference
    // ends the search, so a wrong screen gives one failure and not thousands.
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        int row = -1;
        for (std::size_t r = 0; r < rects.size(); ++r) {
          if (x >= rects[r].left && x < rects[r].right && y >= rects[r].top && y < rects[r].bottom) row = static_cast<int>(r);
        }
        const CDib& e = row < 0 ? expected : row == litRow ? white : inRows;
        if (WindowAt(x, y) != PixelAt(e, x, y)) {
          ADD_FAILURE() << "window differs at " << x << "," << y << " (row " << row + 1 << ")";
          return false;
        }
      }
    }
    return true;
  };
  EXPECT_TRUE(windowMatches(grey, -1));
  // rects counts from 0, so index 2 is the row of slot 3, and the same index is passed as the lit
  // row.
  Input(platform::WM_MOUSEMOVE, 200, rects[2].top + 5);
  EXPECT_TRUE(windowMatches(grey, 2));
}

TEST_F(SaveLoadScreenTest, ContinueDarkensItsPanelOfTheBackgroundAndOffersTitle) {
  // Differs from kScene, so the checks can tell the loaded background from the scene in the work
  // slot.
  const Px back{200, 100, 52};
  WritePicture(game.folder, "graphics/other/continue_back.ogf", Solid(640, 480, back));
  // The screen is not opened directly here: entering the load phase must do it.
  vc.SendMessage(WM_VC_SET_PHASE, SP_PHASE_LOAD);
  // The panel reaches eleven row heights below 90, one more than the ten rows take. This last line
  // still belongs to it, as the two checks around bottom show.
  const int bottom = 90 + 11 * RowHeight();
  for (const auto& [x, y] : {std::pair{50, 80}, {590, 80}, {50, bottom}, {590, bottom}, {320, 240}}) {
    EXPECT_TRUE(Dimmed(x, y, back)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{49, 80}, {591, 80}, {50, 79}, {50, bottom + 1}, {0, 0}, {639, 479}}) {
    EXPECT_EQ(ScreenAt(x, y), back) << x << "," << y;
  }
  for (int x = 50; x < 300; ++x) ASSERT_TRUE(Dimmed(x, 60 + 25, back)) << x;  // no heading
  ASSERT_EQ(screens.buttons().buttons().size(), 11u);
  const ImageButton* title = Button(513);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, Sjis("Title→"));
  EXPECT_EQ(title->rect.left, 490);
  EXPECT_EQ(title->rect.top, 405);
  // Load rows start at 514 for slot 1, so the 516 clicked below is slot 3.
  EXPECT_EQ(Button(514)->rect.top, 90);

  // Discards the requests made while the screen opened, so that the list below holds only what the
  // three inputs cause.
  TakeRequests(processor);
  ClickButton(516);
  ClickButton(513);
  Input(platform::WM_RBUTTONUP, 300, 300);
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{516, 513, 17}));
}

TEST_F(SaveLoadScreenTest, MissingBackgroundLeavesThePreviousScreenUnderThePanel) {
  // This colour is neither the scene nor the usual background, so finding it afterwards proves the
  // old screen was kept.
  vc.screen().CopyPixelsFrom(Solid(640, 480, {8, 16, 32}));
  screens.ShowSaveLoadScreen(CScreenDispatcher::MODE_LOAD_FROM_TITLE);
  EXPECT_TRUE(Dimmed(60, 85, Px{8, 16, 32}));
  EXPECT_EQ(ScreenAt(10, 10), (Px{8, 16, 32}));
  EXPECT_EQ(screens.buttons().buttons().size(), 11u);
}

TEST_F(SaveLoadScreenTest, GameMenuModesDarkenTheSceneUnderTheirHeadingAndSendTheirRows) {
  vc.SendMessage(WM_VC_SET_PHASE, SP_PHASE_SCENARIO);
  game.folder.Write("save/SAVE04.ODT", SlotFile(kSavedAt));
  std::vector<std::vector<Px>> headings;
  for (const int mode : {CScreenDispatcher::MODE_LOAD, CScreenDispatcher::MODE_SAVE}) {
    SCOPED_TRACE(mode);
    // Overwrites the screen before each mode, so the dimmed scene found afterwards must have been
    // drawn afresh from the work slot and not left by the mode before.
    vc.screen().CopyPixelsFrom(Solid(640, 480, {1, 2, 3}));
    screens.ShowSaveLoadScreen(mode);
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {49, 50}}) {
      EXPECT_TRUE(Dimmed(x, y, kScene)) << x << "," << y;
    }
    std::vector<Px> heading;
    // Collects the heading's box pixel by pixel, 168 wide and 25 high. Its white pixels prove
    // there is text, and comparing the two boxes later proves the texts differ.
    for (int y = 50; y < 75; ++y)
      for (int x = 50; x < 50 + 14 * 12; ++x) heading.push_back(ScreenAt(x, y));
    EXPECT_GT(std::count(heading.begin(), heading.end(), Px{255, 255, 255}), 50);
    headings.push_back(std::move(heading));
    EXPECT_EQ(screens.buttons().buttons().size(), 10u);  // no "Title→"
    EXPECT_EQ(Button(513), nullptr);
  }
  EXPECT_NE(headings[0], headings[1]);  // "データのロード" and "データのセーブ"

  // A save row is sent before the confirmation asks, which knows the slot holds a game.
  processor.received.clear();
  // 548 is the save row of slot 4, which was given a file above, so the question must speak of
  // overwriting.
  ClickButton(548);
  ASSERT_FALSE(processor.received.empty());
  EXPECT_EQ(processor.received[0].msg, WM_SP_UI_REQUEST);
  EXPECT_EQ(processor.received[0].wParam, 548u);
  ASSERT_NE(Button(577), nullptr);
  CDib overwrite = Solid(640, 480, kDimScene);
  const std::string message = Sjis("データを 4番のファイルに上書き保存します。");
  vc.DrawText(overwrite, 320 - vc.TextWidth(message) / 2, 180, message, platform::Rgb(255, 255, 255));
  // One line of pixels, ten below the top of the message, crosses the text over the full width and
  // is enough to tell its wording and centring.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(PixelAt(vc.screen(), x, 190), PixelAt(overwrite, x, 190)) << x;
  // "いいえ" brings the save screen back, its rows read again.
  game.folder.Write("save/SAVE09.ODT", SlotFile(kSavedAt));
  ClickButton(578);
  ASSERT_NE(Button(553), nullptr);
  // Only an empty row contains dashes in pairs; a saved date is written with slashes.
  EXPECT_EQ(Button(553)->text.find("--"), std::string::npos);

  screens.ShowSaveLoadScreen(CScreenDispatcher::MODE_LOAD);
  TakeRequests(processor);
  ClickButton(514);
  ClickButton(523);
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{514, 523}));
}

TEST_F(SaveLoadScreenTest, OtherModesDoNothing) {
  vc.screen().CopyPixelsFrom(Solid(640, 480, {1, 2, 3}));
  screens.ShowGameMenu();
  const std::size_t menu = screens.buttons().buttons().size();
  // Written after the menu opened, so the slot could become known as used only if one of the calls
  // below read the folder.
  game.folder.Write("save/SAVE01.ODT", SlotFile(kSavedAt));
  for (const int mode : {-1, 3, 24}) screens.ShowSaveLoadScreen(mode);
  EXPECT_EQ(screens.buttons().buttons().size(), menu);
  EXPECT_FALSE(userData.SlotInUse(1));  // the save folder was not read
}

TEST_F(SaveLoadScreenTest, DamagedAndMissingFilesGiveTheEmptyRow) {
  ScopedTimeZone utc("UTC0");
  const std::string good = SlotFile(kSavedAt);
  // Each copy differs from the good file in a single byte, at index 0, 15 or 13, so an empty row
  // has just one possible cause.
  std::string badMagic = good, otherVersion = good, longHeader = good;
  badMagic[0] = 'X';
  otherVersion[15] = 99;
  longHeader[13] = 13;
  game.folder.Write("save/SAVE01.ODT", good);
  game.folder.Write("save/save02.odt", good);                   // names are matched without regard to case
  game.folder.Write("save/SAVE03.ODT", good + "trailing data");  // listed: only loading reads the rest
  game.folder.Write("save/SAVE04.ODT", badMagic);
  game.folder.Write("save/SAVE05.ODT", otherVersion);
  game.folder.Write("save/SAVE06.ODT", longHeader);
  game.folder.Write("save/SAVE07.ODT", good.substr(0, 20));     // header cut short
  game.folder.Write("save/SAVE08.ODT", "");
  game.folder.Write("save/SAVE09.ODT/.keep", "");               // a folder where the file should be
  game.folder.Write("save/SAVE11.ODT", good);                   // no such slot on the screen
  screens.ShowSaveLoadScreen(CScreenDispatcher::MODE_LOAD);
  // The six spaces join "SaveData.1 " with its own space or "SaveData.10" without one, so both
  // reach the same column.
  const std::string saved = "      2000/01/02 03:04:05", empty = "      ----/--/-- --:--:--";
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"SaveData.1 " + saved, "SaveData.2 " + saved, "SaveData.3 " + saved,
                                                  "SaveData.4 " + empty, "SaveData.5 " + empty, "SaveData.6 " + empty,
                                                  "SaveData.7 " + empty, "SaveData.8 " + empty, "SaveData.9 " + empty,
                                                  "SaveData.10" + empty}));
  // Opening the screen again reads the folder again.
  game.folder.Write("save/SAVE10.ODT", SlotFile(kSavedAt + 1));
  screens.ShowSaveLoadScreen(CScreenDispatcher::MODE_SAVE);
  EXPECT_EQ(RowTexts()[9], "SaveData.10      2000/01/02 03:04:06");
}

}  // namespace
}  // namespace screens_test
