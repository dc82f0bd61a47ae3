// The save/load screen: its row texts, the ten rows at their places, the darkened panels and the
// slot headers read from the save folder, damaged and missing files among them.
#include "common/sjis.h"
#include "screens/saveloadscreen.h"
#include "slotscreenstest.h"

namespace screens_test {
namespace {

// 2000-01-02 03:04:05 UTC.
constexpr std::uint32_t kSavedAt = 946782245;

SlotHeader Occupied(std::uint32_t savedAt) {
  SlotHeader h;
  h.wVersion = kUserDataVersion;
  h.dwSaveTime = savedAt;
  return h;
}

TEST(SlotRowText, EmptyAndSavedRowsInLocalTime) {
  ScopedTimeZone utc("UTC0");
  SlotHeader notOurs;
  notOurs.wVersion = 99;
  notOurs.dwSaveTime = kSavedAt;
  EXPECT_EQ(SlotRowText(1, SlotHeader{}), "SaveData.1       ----/--/-- --:--:--");
  EXPECT_EQ(SlotRowText(7, notOurs), "SaveData.7       ----/--/-- --:--:--");
  EXPECT_EQ(SlotRowText(3, Occupied(kSavedAt)), "SaveData.3       2000/01/02 03:04:05");
  EXPECT_EQ(SlotRowText(10, Occupied(0)), "SaveData.10      1970/01/01 00:00:00");
  // The largest stored time is in 2106; it prints with a four-digit year like any other.
  EXPECT_EQ(SlotRowText(10, Occupied(0xFFFFFFFFu)), "SaveData.10      2106/02/07 06:28:15");
  ScopedTimeZone tokyo("JST-9");
  EXPECT_EQ(SlotRowText(3, Occupied(kSavedAt)), "SaveData.3       2000/01/02 12:04:05");
  EXPECT_EQ(SlotRowText(2, Occupied(kSavedAt - 12 * 3600)), "SaveData.2       2000/01/02 00:04:05");
}

TEST(SaveLoadRows, TenRowsEvenlySpacedWithTheirCommands) {
  const std::vector<SlotHeader> slots(3, Occupied(kSavedAt));  // a short list: the rest are empty
  for (const int mode : {SAVELOAD_CONTINUE, SAVELOAD_LOAD, SAVELOAD_SAVE}) {
    SCOPED_TRACE(mode);
    const std::vector<SaveLoadRow> rows = SaveLoadRows(mode, slots, 31);
    ASSERT_EQ(rows.size(), mode == SAVELOAD_CONTINUE ? 11u : 10u);
    for (int i = 1; i <= 10; ++i) {
      const SaveLoadRow& row = rows[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(row.command, (mode == SAVELOAD_SAVE ? 544 : 513) + i);
      EXPECT_EQ(row.x, 80);
      EXPECT_EQ(row.y, 90 + (i - 1) * 31);
      EXPECT_EQ(row.text.substr(0, 11), i < 10 ? "SaveData." + std::to_string(i) + " " : "SaveData.10");
      EXPECT_EQ(row.text.find("--"), i <= 3 ? std::string::npos : 17u);
    }
    if (mode == SAVELOAD_CONTINUE) {
      EXPECT_EQ(rows[10].command, 513);
      EXPECT_EQ(rows[10].x, 490);
      EXPECT_EQ(rows[10].y, 405);
      EXPECT_EQ(rows[10].text, SjisFromUtf8("Title→"));
    }
  }
}

class SaveLoadBackgroundTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(display_test::Solid(640, 480, 40, 80, 160));
  }
  // Whether the screen's pixel is the colour c darkened to a quarter.
  bool Dimmed(int x, int y, Px c) { return ScreenAt(x, y) == Px{static_cast<std::uint8_t>(c[0] >> 2),
                                                                 static_cast<std::uint8_t>(c[1] >> 2),
                                                                 static_cast<std::uint8_t>(c[2] >> 2)}; }
  CSaveLoadScreen screen{vc, userData};
};

TEST_F(SaveLoadBackgroundTest, ContinueDarkensItsPanelOfTheBackgroundBoundsIncluded) {
  WritePicture("graphics/other/continue_back.ogf", 640, 480, 200, 100, 52);
  const Px back{200, 100, 52};
  ASSERT_TRUE(screen.DrawBackground(SAVELOAD_CONTINUE));
  const int bottom = 90 + 11 * RowHeight();
  for (const auto& [x, y] : {std::pair{50, 80}, {590, 80}, {50, bottom}, {590, bottom}, {320, 240}}) {
    EXPECT_TRUE(Dimmed(x, y, back)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{49, 80}, {591, 80}, {50, 79}, {50, bottom + 1}, {0, 0}, {639, 479}}) {
    EXPECT_EQ(ScreenAt(x, y), back) << x << "," << y;
  }
  // No heading: the panel above the first row is plain.
  for (int x = 50; x < 300; ++x) ASSERT_TRUE(Dimmed(x, 85, back)) << x;
  // What the window shows is the screen picture.
  EXPECT_EQ(WindowAt(320, 240), ScreenAt(320, 240));
}

TEST_F(SaveLoadBackgroundTest, MissingBackgroundLeavesThePreviousScreenUnderThePanel) {
  vc.screen().CopyPixelsFrom(display_test::Solid(640, 480, 8, 16, 32));
  ASSERT_TRUE(screen.DrawBackground(SAVELOAD_CONTINUE));
  EXPECT_TRUE(Dimmed(100, 100, Px{8, 16, 32}));
  EXPECT_EQ(ScreenAt(10, 10), (Px{8, 16, 32}));
}

TEST_F(SaveLoadBackgroundTest, GameMenuModesDarkenTheSceneEverywhereUnderTheirHeading) {
  const Px scene{40, 80, 160};
  std::vector<std::vector<Px>> headings;
  for (const int mode : {SAVELOAD_LOAD, SAVELOAD_SAVE}) {
    SCOPED_TRACE(mode);
    vc.screen().CopyPixelsFrom(display_test::Solid(640, 480, 1, 2, 3));
    ASSERT_TRUE(screen.DrawBackground(mode));
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 300}}) {
      EXPECT_TRUE(Dimmed(x, y, scene)) << x << "," << y;
    }
    // The heading is white text at (50, 50), one line of the display font.
    std::vector<Px> heading;
    int white = 0;
    for (int y = 50; y < 50 + 25; ++y) {
      for (int x = 50; x < 50 + 14 * 12; ++x) {
        heading.push_back(ScreenAt(x, y));
        white += ScreenAt(x, y) == Px{255, 255, 255} ? 1 : 0;
      }
    }
    EXPECT_GT(white, 50);
    EXPECT_TRUE(Dimmed(49, 50, scene));
    headings.push_back(std::move(heading));
  }
  EXPECT_NE(headings[0], headings[1]);  // "データのロード" and "データのセーブ"
}

TEST_F(SaveLoadBackgroundTest, OtherModesDoNothing) {
  vc.screen().CopyPixelsFrom(display_test::Solid(640, 480, 1, 2, 3));
  game.folder.Write("save/SAVE01.ODT", SlotFile(kSavedAt));
  for (const int mode : {-1, 3, 24}) EXPECT_FALSE(screen.DrawBackground(mode));
  EXPECT_EQ(ScreenAt(320, 240), (Px{1, 2, 3}));
  EXPECT_TRUE(userData.slots().empty());
}

TEST_F(SaveLoadBackgroundTest, ReadsTheTenHeadersAgainEachTime) {
  ScopedTimeZone utc("UTC0");
  const std::string good = SlotFile(kSavedAt);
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
  ASSERT_TRUE(screen.DrawBackground(SAVELOAD_LOAD));
  const std::vector<SaveLoadRow> rows = SaveLoadRows(SAVELOAD_LOAD, userData.slots(), RowHeight());
  std::vector<std::string> texts;
  for (const SaveLoadRow& r : rows) texts.push_back(r.text);
  const std::string saved = "      2000/01/02 03:04:05", empty = "      ----/--/-- --:--:--";
  EXPECT_EQ(texts, (std::vector<std::string>{"SaveData.1 " + saved, "SaveData.2 " + saved, "SaveData.3 " + saved,
                                             "SaveData.4 " + empty, "SaveData.5 " + empty, "SaveData.6 " + empty,
                                             "SaveData.7 " + empty, "SaveData.8 " + empty, "SaveData.9 " + empty,
                                             "SaveData.10" + empty}));
  game.folder.Write("save/SAVE10.ODT", SlotFile(kSavedAt + 1));
  ASSERT_TRUE(screen.DrawBackground(SAVELOAD_SAVE));
  EXPECT_EQ(SaveLoadRows(SAVELOAD_SAVE, userData.slots(), RowHeight())[9].text, "SaveData.10      2000/01/02 03:04:06");
}

}  // namespace
}  // namespace screens_test
