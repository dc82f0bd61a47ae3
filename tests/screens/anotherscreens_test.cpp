// The another stories: the character choice with its stand pictures, the list's rows, page
// buttons and the row bands a click picks.
#include <filesystem>

#include "savedata/anotherstory.h"
#include "screenstest.h"

namespace screens_test {
namespace {

using testing_support::AnotherStoryFixture;
constexpr Px kList = testing_support::kListColour;
constexpr Px kWhite{255, 255, 255};
constexpr Px kBlack{0, 0, 0};
constexpr int kRowY[] = {123, 181, 243, 311, 375};

class AnotherScreensTest : public ScreensTest {
 protected:
  AnotherScreensTest() {
    testing_support::WriteAnotherStoryPictures(game.folder);
    screens.SetAnotherCatalogue(&catalogue);
  }
  // `count` stories under the first heroine, their titles "T1", "T2", ...; then page `page`.
  void ShowList(int count, int page = 0, int genre = 1) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "s%02d", i);
      testing_support::WriteAnotherStory(game.folder, {name, 1, genre, "T" + std::to_string(i), "M", 100 * i, "x"});
    }
    catalogue.BuildAnotherCatalogue(1);
    catalogue.page = page;
    EnterPhase(SP_PHASE_ANOTHER_LIST);
    processor.received.clear();
  }
  // The requests a click sent, as (code, argument).
  std::vector<std::pair<platform::WPARAM, platform::LPARAM>> ClickRequests(int x, int y) {
    Click(x, y);
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> sent;
    for (const platform::Message& m : processor.received) {
      if (m.msg == WM_SP_UI_REQUEST) sent.emplace_back(m.wParam, m.lParam);
    }
    processor.received.clear();
    return sent;
  }
  void Hover(int x, int y) {
    Input(platform::WM_MOUSEMOVE, x, y);
    queue().PumpPending();
  }
  Px ScreenAt(int x, int y) { return PixelAt(vc.screen(), x, y); }
  ImageButton* Button(int id) { return screens.buttons().Find(id); }

  CAnotherCatalogue catalogue{game.folder.engine() + "another\\"};
};

TEST_F(AnotherScreensTest, TheChoiceShowsNineButtonsAndAStandPictureOnTheWindowOnly) {
  EnterPhase(SP_PHASE_ANOTHER_SELECT);
  struct Place {
    int command, x, y;
  };
  const Place places[] = {{770, 20, 130}, {771, 180, 130}, {772, 20, 180},  {773, 180, 180}, {774, 20, 230},
                          {775, 180, 230}, {776, 20, 280}, {769, 180, 280}, {779, 100, 395}};
  for (const Place& p : places) {
    const ImageButton* b = Button(p.command);
    ASSERT_NE(b, nullptr) << p.command;
    EXPECT_EQ(b->rect.left, p.x) << p.command;
    EXPECT_EQ(b->rect.top, p.y) << p.command;
  }
  EXPECT_EQ(ScreenAt(5, 5), testing_support::kAnotherBaseColour);
  EXPECT_EQ(ScreenAt(185, 135), (Px{101, 0, 0}));  // baked in
  const Px under = ScreenAt(400, 100);
  // Each heroine her own picture; others, the space between buttons and leaving show the neutral one.
  for (int k = 0; k < 6; ++k) {
    Hover(places[k].x + 5, places[k].y + 5);
    EXPECT_EQ(WindowAt(400, 100), (Px{0, 0, static_cast<std::uint8_t>(100 + k)})) << places[k].command;
    Hover(330, 450);
    EXPECT_EQ(WindowAt(400, 100), testing_support::kStandBaseColour) << places[k].command;
  }
  for (int k = 6; k < 9; ++k) {
    Hover(places[0].x + 5, places[0].y + 5);
    Hover(places[k].x + 5, places[k].y + 5);
    EXPECT_EQ(WindowAt(400, 100), testing_support::kStandBaseColour) << places[k].command;
  }
  EXPECT_EQ(WindowAt(353, 61), testing_support::kStandBaseColour);
  EXPECT_EQ(WindowAt(352, 61), under);
  EXPECT_EQ(ScreenAt(400, 100), under);
  EXPECT_EQ(ClickRequests(190, 190), (std::vector<std::pair<platform::WPARAM, platform::LPARAM>>{{773, 0}}));
}

TEST_F(AnotherScreensTest, FiveEntriesMakeOnePageAndSixANextPageWithOneRow) {
  ShowList(5);
  EXPECT_EQ(Button(785), nullptr);
  EXPECT_EQ(Button(786), nullptr);
  EXPECT_EQ(ScreenAt(25, kRowY[4]), (Px{0, 10, 0}));  // the fifth row's genre picture
  ShowList(6);
  EXPECT_EQ(Button(785), nullptr);
  ASSERT_NE(Button(786), nullptr);
  EXPECT_EQ(Button(786)->rect.left, 508);
  EXPECT_EQ(Button(786)->rect.top, 433);
  EXPECT_EQ(ScreenAt(510, 435), (Px{0, 0, 60}));
  ShowList(6, 1);
  ASSERT_NE(Button(785), nullptr);
  EXPECT_EQ(Button(785)->rect.left, 383);
  EXPECT_EQ(Button(786), nullptr);
  EXPECT_EQ(ScreenAt(25, kRowY[0]), (Px{0, 10, 0}));
  EXPECT_EQ(ScreenAt(25, kRowY[1]), kList);
  EXPECT_EQ(ScreenAt(200, kRowY[1] + 10), kList);
  EXPECT_EQ(ClickRequests(390, 440), (std::vector<std::pair<platform::WPARAM, platform::LPARAM>>{{785, 0}}));
}

TEST_F(AnotherScreensTest, TheRowBandsPickEntriesWhateverTheColumn) {
  using Sent = std::vector<std::pair<platform::WPARAM, platform::LPARAM>>;
  ShowList(6, 1);
  struct Case {
    int x, y;
    int chosen;  // -1: a plain click the list ignores
  };
  const Case cases[] = {
      {320, 150, -1},  // between the first and second bands
      {0, 120, 5},     {639, 120, 5}, {300, 118, 5}, {300, 146, 5}, {300, 147, -1}, {300, 117, -1},
      {300, 190, -1},  // the second band, below the page's last entry
      {300, 390, -1},
  };
  for (const Case& c : cases) {
    const Sent sent = ClickRequests(c.x, c.y);
    EXPECT_EQ(catalogue.chosenEntry, c.chosen) << c.x << "," << c.y;
    const Sent expected = c.chosen < 0 ? Sent{{18, platform::MakeLParam(c.x, c.y)}} : Sent{{801, c.chosen}};
    EXPECT_EQ(sent, expected) << c.x << "," << c.y;
  }
  ShowList(6);
  EXPECT_EQ(ClickRequests(5, 120), (Sent{{801, 0}}));
  EXPECT_EQ(ClickRequests(5, 150), (Sent{{18, platform::MakeLParam(5, 150)}}));
  EXPECT_EQ(ClickRequests(5, 370), (Sent{{801, 4}}));
  EXPECT_EQ(ClickRequests(5, 398), (Sent{{801, 4}}));
  EXPECT_EQ(ClickRequests(5, 399), (Sent{{18, platform::MakeLParam(5, 399)}}));
}

TEST_F(AnotherScreensTest, ARowsTextsSitInTheirBoxesTheSizeRightAligned) {
  if (!vc.font()) GTEST_SKIP() << "no Japanese gothic installed";
  // A title far longer than its box, a short maker and a four-digit size.
  testing_support::WriteAnotherStory(game.folder, {"s1", 1, 1, std::string(30, 'W'), "MK", 1234, "x"});
  catalogue.BuildAnotherCatalogue(1);
  EnterPhase(SP_PHASE_ANOTHER_LIST);
  const int y = kRowY[0];
  const auto inkIn = [&](int left, int right) {
    int ink = 0;
    for (int row = y; row < y + 21; ++row) {
      for (int x = left; x < right; ++x) ink += ScreenAt(x, row) != kWhite && ScreenAt(x, row) != kList ? 1 : 0;
    }
    return ink;
  };
  // The cells' white reaches the boxes' edges, never past them: rows y..y+20 (the line of 25
  // centred on 21), columns from the left edge (title, maker) or to the right edge (size).
  for (const auto& [left, right] : std::vector<std::pair<int, int>>{{168, 324}, {356, 372}, {539, 571}}) {
    EXPECT_EQ(ScreenAt(left - 1, y + 10), kList) << left;
    EXPECT_EQ(ScreenAt(right, y + 10), kList) << left;
    EXPECT_EQ(ScreenAt(left, y - 1), kList) << left;
    EXPECT_EQ(ScreenAt(left, y + 21), kList) << left;
    EXPECT_EQ(ScreenAt(left, y + 20), kWhite) << left;  // below the baseline
    EXPECT_EQ(ScreenAt(right - 1, y + 20), kWhite) << left;
    EXPECT_GT(inkIn(left, right), 20) << left;
  }
  EXPECT_EQ(ScreenAt(380, y + 10), kList);  // past "MK"
  EXPECT_EQ(ScreenAt(530, y + 10), kList);  // before "1234"
  EXPECT_GT(inkIn(563, 571), 5);            // the last digit
  EXPECT_GT(inkIn(316, 324), 5);            // the title runs on to its box's edge
  int black = 0;
  for (int x = 168; x < 324; ++x) black += ScreenAt(x, y + 10) == kBlack ? 1 : 0;
  EXPECT_GT(black, 0);
}

TEST_F(AnotherScreensTest, AGenreWithoutAPictureStillGetsItsTexts) {
  if (!vc.font()) GTEST_SKIP() << "no Japanese gothic installed";
  std::filesystem::remove(game.folder.native() + "/graphics/other/another_story/action.ogf");
  for (const int genre : {0, 1, 13}) {
    ShowList(1, 0, genre);
    EXPECT_EQ(ScreenAt(25, kRowY[0]), kList) << genre;
    EXPECT_EQ(ScreenAt(168, kRowY[0] + 10), kWhite) << genre;
    EXPECT_EQ(ScreenAt(570, kRowY[0]), kWhite) << genre;
  }
}

}  // namespace
}  // namespace screens_test
