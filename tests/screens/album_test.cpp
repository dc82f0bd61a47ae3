// The album: the choice of rooms, the CG room's heroines, pages, thumbnails and full view, and the
// music room's buttons.
#include <filesystem>

#include "screens/cgroom.h"
#include "scenario/namelist.h"
#include "screenstest.h"

namespace screens_test {
namespace {

constexpr Px kPageColour = testing_support::kAlbumPageColour;
constexpr Px kHoverBase = testing_support::kHoverBaseColour;

// Distinct pixels everywhere, so a thumbnail shows which source pixel each of its pixels took.
CDib Gradient(int width, int height) {
  CDib dib;
  dib.Create(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = dib.pixels() + dib.PixelOffset(x, y);
      p[0] = static_cast<std::uint8_t>(x % 256);
      p[1] = static_cast<std::uint8_t>(y % 256);
      // Carries what the two bytes above lose to the modulo. Pixel (300, 260) becomes 44, 4, 111:
      // 1 + 100 for the second 256 columns + 10 for the second 256 rows. At 640 by 480 the largest
      // value is 211; a picture wider than 768 would overflow the byte and repeat colours.
      p[2] = static_cast<std::uint8_t>(1 + 100 * (x / 256) + 10 * (y / 256));
    }
  }
  return dib;
}

TEST(CgCategoryTest, LeadingLettersAndSharedPicturesSortThePictures) {
  struct Case {
    const char* name;
    std::array<bool, 6> in;  // amri brel cosu deni emol fura
  };
  // The run of letters at the front decides, whatever its case, and must match a heroine's name in
  // full. A lone F is looked up by its number instead, which ends at the '_' in F3_B, and such a
  // picture can belong to several heroines or to none.
  const Case cases[] = {
      {"AMRI01", {true, false, false, false, false, false}},
      {"amri_02.ogf", {true, false, false, false, false, false}},
      {"AMRIX01", {false, false, false, false, false, false}},  // the whole run of letters counts
      {"F4", {true, true, true, false, false, true}},
      {"EV\\F4.OGF", {false, false, false, false, false, false}},  // leading letters "EV"
      {"F3_B", {true, false, true, false, false, false}},
      {"F5", {false, true, false, true, false, false}},
      {"F9", {false, false, false, false, false, false}},
      {"FURA3", {false, false, false, false, false, true}},
      {"FF4", {false, false, false, false, false, false}},
      {"EMOL1", {false, false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    for (int category = 0; category < kCgCategories; ++category) {
      EXPECT_EQ(CgBelongsToCategory(c.name, category), c.in[static_cast<std::size_t>(category)]) << c.name << " " << category;
    }
  }
  CNameList seen;
  for (const char* name : {"BREL2", "F4", "AMRI1", "F7", "BREL1"}) seen.Add(name);
  // The list keeps the order in which the pictures were seen and is not sorted: BREL2 stays ahead
  // of BREL1.
  EXPECT_EQ(BuildCgList(seen, 1), (std::vector<std::string>{"BREL2", "F4", "F7", "BREL1"}));
  EXPECT_EQ(BuildCgList(seen, 0), (std::vector<std::string>{"F4", "AMRI1"}));
  EXPECT_TRUE(BuildCgList(seen, 4).empty());
}

class AlbumTest : public ScreensTest {
 protected:
  AlbumTest() {
    testing_support::WriteAlbumPictures(game.folder);
    // The screens work on this very list: pictures added later appear when a list is next opened,
    // and names the screens drop vanish from seen.
    screens.SetSeenCGList(&seen);
  }
  void SeePictures(const std::string& prefix, int count, int width = 64, int height = 48) {
    for (int i = 1; i <= count; ++i) {
      const std::string name = prefix + std::to_string(i);
      WritePicture(game.folder, "graphics/" + name + ".ogf", Gradient(width, height));
      seen.Add(name);
    }
  }
  // The CG room as the processor leads into it, then a heroine's first page.
  void OpenHeroine(int category) {
    // The test plays the processor's part. A heroine's button id, 1280 plus her category, is
    // posted as a command; the screen answers with a request of the same number, and only entering
    // the list phase by hand then builds the page.
    EnterPhase(SP_PHASE_ALBUM_CGMODE);
    // Drops requests left from before, so that the comparison below sees the command's request
    // alone.
    TakeRequests(processor);
    vc.PostMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(1280 + category));
    queue().PumpPending();
    EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{static_cast<platform::WPARAM>(1280 + category)}));
    EnterPhase(SP_PHASE_ALBUM_CGMODE_LIST);
  }
  static std::array<int, 4> Rect(const ImageButton* b) { return {b->rect.left, b->rect.top, b->rect.right, b->rect.bottom}; }
  Px ScreenAt(int x, int y) { return PixelAt(vc.screen(), x, y); }
  ImageButton* Button(int id) { return screens.buttons().Find(id); }

  CNameList seen;
};

TEST_F(AlbumTest, TheAlbumChoiceOffersBothRoomsOnThePageBackground) {
  EnterPhase(SP_PHASE_ALBUM);
  ASSERT_NE(Button(1537), nullptr);
  ASSERT_NE(Button(1538), nullptr);
  EXPECT_EQ(Rect(Button(1537)), (std::array<int, 4>{110, 150, 310, 200}));
  EXPECT_EQ(Rect(Button(1538)), (std::array<int, 4>{110, 219, 310, 269}));
  EXPECT_EQ(ScreenAt(115, 155), (Px{10, 10, 10}));  // baked in
  EXPECT_EQ(ScreenAt(5, 5), kPageColour);
  Click(115, 155);
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{1537}));
}

TEST_F(AlbumTest, HoveringAHeroineShowsHerPictureOnTheWindowOnly) {
  EnterPhase(SP_PHASE_ALBUM_CGMODE);
  for (int c = 0; c < 6; ++c) ASSERT_NE(Button(1280 + c), nullptr) << c;
  EXPECT_EQ(Rect(Button(1283)), (std::array<int, 4>{317, 341, 417, 381}));
  const Px before = ScreenAt(200, 100);
  // Hovering draws on the window and leaves the screen picture as it was, so both surfaces are
  // read: WindowAt must change and ScreenAt must not.
  Input(platform::WM_MOUSEMOVE, 120, 350);  // brel
  queue().PumpPending();
  EXPECT_EQ(WindowAt(200, 100), (Px{0, 0, 101}));
  EXPECT_EQ(ScreenAt(200, 100), before);
  Input(platform::WM_MOUSEMOVE, 120, 300);  // off every button
  queue().PumpPending();
  EXPECT_EQ(WindowAt(200, 100), kHoverBase);
  EXPECT_EQ(ScreenAt(200, 100), before);
}

TEST_F(AlbumTest, TwelvePicturesMakeOnePageAndThirteenANextButton) {
  // A page holds 4 columns by 3 rows. Button 1297 leads to the next page and 1296 back, and each
  // exists only when there is such a page.
  SeePictures("AMRI", 12);
  OpenHeroine(0);
  EXPECT_EQ(vc.Picture(CVideoController::SLOT_WORK2).pixels()[0], kPageColour[0]);
  EXPECT_EQ(Button(1297), nullptr);
  EXPECT_EQ(Button(1296), nullptr);
  EXPECT_EQ(ScreenAt(120, 10), (Px{100, 100, 0}));  // the banner at (113, 6)
  SeePictures("AMRI1", 1);                          // AMRI11 is seen already: the list holds 12
  seen.Add("AMRI13");
  WritePicture(game.folder, "graphics/AMRI13.ogf", Gradient(64, 48));
  // The list is built on entry, so the room has to be opened again before the thirteenth picture
  // counts.
  OpenHeroine(0);
  ASSERT_EQ(screens.cgList().size(), 13u);
  ASSERT_NE(Button(1297), nullptr);
  EXPECT_EQ(Button(1296), nullptr);
  // The next page: one thumbnail, a back button, no next one.
  Click(485, 430);
  EXPECT_EQ(screens.cgPage(), 1);
  EXPECT_NE(Button(1296), nullptr);
  EXPECT_EQ(Button(1297), nullptr);
  // Cells start at x = 10 + 160 * column and y = 75 + 120 * row. The thirteenth picture takes the
  // first cell of page 1, and the second cell at x = 170 shows bare page.
  EXPECT_NE(ScreenAt(12, 77), kPageColour);
  EXPECT_EQ(ScreenAt(172, 77), kPageColour);
  Click(355, 430);
  EXPECT_EQ(screens.cgPage(), 0);
  EXPECT_NE(Button(1297), nullptr);
}

TEST_F(AlbumTest, ASharedPictureIsListedUnderEveryHeroineThatNamesIt) {
  SeePictures("F", 4);  // F1 .. F4; F3 is shared by amri and cosu
  const std::vector<std::vector<std::string>> expected = {
      {"F2", "F3", "F4"}, {"F1", "F2", "F4"}, {"F3", "F4"}, {}, {}, {"F1", "F4"}};
  for (int c = 0; c < 6; ++c) {
    OpenHeroine(c);
    EXPECT_EQ(screens.cgList(), expected[static_cast<std::size_t>(c)]) << c;
  }
}

TEST_F(AlbumTest, AThumbnailIsTheNearestNeighbourScaleOfItsPicture) {
  WritePicture(game.folder, "graphics/BREL1.ogf", Gradient(640, 480));
  WritePicture(game.folder, "graphics/BREL2.ogf", Gradient(640, 480));
  seen.Add("BREL1");
  seen.Add("BREL2");
  OpenHeroine(1);
  // The second cell, at (170, 75).
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 133; ++x) {
      // Integer division rounds down to the source pixel. The last thumbnail pixel (132, 99) takes
      // source (635, 475), whose bytes are 123, 219, 211.
      const int sx = x * 640 / 133, sy = y * 480 / 100;
      const Px want{static_cast<std::uint8_t>(sx % 256), static_cast<std::uint8_t>(sy % 256),
                    static_cast<std::uint8_t>(1 + 100 * (sx / 256) + 10 * (sy / 256))};
      ASSERT_EQ(ScreenAt(170 + x, 75 + y), want) << x << "," << y;
    }
  }
  // One pixel outside the 133 by 100 thumbnail on the left, right and lower side, to catch a scale
  // that runs over its edge.
  EXPECT_EQ(ScreenAt(169, 75), kPageColour);
  EXPECT_EQ(ScreenAt(303, 75), kPageColour);
  EXPECT_EQ(ScreenAt(170, 175), kPageColour);
  EXPECT_EQ(WindowAt(200, 100), ScreenAt(200, 100));
}

TEST_F(AlbumTest, ClicksBesideTheThumbnailsSelectNothingAndOneOnAPictureShowsIt) {
  SeePictures("COSU", 12);
  OpenHeroine(2);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {150, 100}, {9, 100}, {50, 176}, {50, 74}, {50, 440}, {50, 476}, {639, 100}, {5, 5}}) {
    Click(x, y);
    EXPECT_TRUE(TakeRequests(processor).empty()) << x << "," << y;
    EXPECT_EQ(screens.cgSelection(), -1);
  }
  const Px pageBefore = ScreenAt(400, 300);
  Click(10 + 160 * 3 + 132, 75 + 120 * 2 + 99);  // the last pixel of the last cell
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{18}));
  EXPECT_EQ(screens.cgSelection(), 11);
  EXPECT_TRUE(screens.buttons().buttons().empty());
  EnterPhase(SP_PHASE_ALBUM_CGMODE_VIEW);
  EXPECT_EQ(ScreenAt(63, 47), (Px{63, 47, 1}));  // COSU12 full size at (0, 0)
  Click(300, 300);
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{18}));
  EnterPhase(SP_PHASE_ALBUM_CGMODE_LIST);
  EXPECT_EQ(screens.cgSelection(), -1);
  EXPECT_EQ(ScreenAt(400, 300), pageBefore);
  EXPECT_EQ(ScreenAt(10 + 63, 75 + 47), PixelAt(Gradient(64, 48), 63 * 64 / 133, 47 * 48 / 100));
}

TEST_F(AlbumTest, APictureWhoseFileHasGoneIsLoggedLeftEmptyAndNoLongerListed) {
  SeePictures("DENI", 3);
  // The name stays in seen while its file is gone, so the failure comes up only when the page
  // loads its thumbnails.
  std::filesystem::remove(game.folder.native() + "/graphics/DENI2.ogf");
  OpenHeroine(3);
  EXPECT_NE(LogUtf8().find("画像ファイルDENI2のロードに失敗しました。"), std::string::npos) << LogUtf8();
  EXPECT_NE(ScreenAt(12, 77), kPageColour);
  EXPECT_EQ(ScreenAt(172, 77), kPageColour);
  // DENI3 keeps the third cell: the page does not close up around the missing picture. Only the
  // next opening lists two names.
  EXPECT_NE(ScreenAt(332, 77), kPageColour);
  EXPECT_EQ(seen.names, (std::vector<std::string>{"DENI1", "DENI3"}));
  Click(200, 100);  // the empty cell
  EXPECT_TRUE(TakeRequests(processor).empty());
  OpenHeroine(3);
  EXPECT_EQ(screens.cgList(), (std::vector<std::string>{"DENI1", "DENI3"}));
}

TEST_F(AlbumTest, TheMusicRoomHasItsPiecesWithTheTablesGapsAndStopSelected) {
  const std::string d = "graphics/other/music_room/";
  WritePicture(game.folder, d + "musicroom_base.ogf", Solid(640, 480, {5, 5, 5}));
  for (const char* stem : {"pause", "play", "stop"}) {
    WritePicture(game.folder, d + stem + "_off.ogf", Solid(80, 30, {40, 40, 40}));
    WritePicture(game.folder, d + stem + "_on.ogf", Solid(80, 30, {140, 140, 140}));
  }
  // The numbers 16, 17 and 28 are left out on purpose, so the pieces do not run on without a
  // break.
  for (const int nn : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29}) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "music_%02d", nn);
    WritePicture(game.folder, d + stem + "_off.ogf", Solid(120, 30, {50, 0, 50}));
    WritePicture(game.folder, d + stem + "_on.ogf", Solid(120, 30, {150, 0, 150}));
  }
  EnterPhase(SP_PHASE_ALBUM_MUSICMODE);
  // Three control buttons, 24 pieces and one further button. The ids from 1026 to 1052 would make
  // 27 pieces, less the missing 1039, 1040 and 1049.
  EXPECT_EQ(screens.buttons().buttons().size(), 3u + 24u + 1u);
  for (const int missing : {1025, 1039, 1040, 1049}) EXPECT_EQ(Button(missing), nullptr) << missing;
  ASSERT_NE(Button(1050), nullptr);
  ASSERT_NE(Button(1051), nullptr);
  // Columns start 145 pixels apart, at 36, 181, 326 and 471. 1050 begins in the second column, so
  // an error in the handling of the gaps would shift these three.
  EXPECT_EQ(Rect(Button(1050)), (std::array<int, 4>{181, 345, 301, 375}));
  EXPECT_EQ(Rect(Button(1051)), (std::array<int, 4>{326, 345, 446, 375}));
  EXPECT_EQ(Rect(Button(1052)), (std::array<int, 4>{471, 345, 591, 375}));
  EXPECT_EQ(Rect(Button(1026)), (std::array<int, 4>{36, 145, 156, 175}));
  EXPECT_EQ(Button(1055)->state, ImageButton::STATE_DOWN);
  EXPECT_EQ(Button(1054)->state, ImageButton::STATE_NORMAL);
  Click(190, 350);
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{1050}));
  EXPECT_EQ(Button(1050)->state, ImageButton::STATE_DOWN);
  // (40, 150) lies in button 1026, which has not been clicked and so shows its "off" colour.
  EXPECT_EQ(ScreenAt(40, 150), (Px{50, 0, 50}));  // the pieces are baked into the screen
}

}  // namespace
}  // namespace screens_test
