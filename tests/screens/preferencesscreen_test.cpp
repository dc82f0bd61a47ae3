// The preferences screen: its rows, the buttons the configuration selects, clicks that set the
// fields at once and their way back into Orvex.cfg, and its background.
#include "common/sjis.h"
#include "common/utilities.h"
#include "screens/preferences.h"
#include "slotscreenstest.h"

namespace screens_test {
namespace {

// Two greys far apart, so a single pixel of the window tells whether a radio button shows its off
// or its on picture.
constexpr Px kOff{30, 30, 30};
constexpr Px kOn{220, 220, 220};

// Gives the preferences screen its button pictures and a known scene, then lets the tests compare
// three views of one choice: the settings fields, the pressed buttons and the pixels.
class PreferencesTest : public SlotScreensTest {
 protected:
  // The stems ari and nashi serve the three sound rows and 1 to 5 the speed row. Writing them in
  // the constructor puts the files in place before SetUp or a test can open the screen, and a test
  // may still overwrite one.
  PreferencesTest() {
    for (const char* stem : {"ari", "nashi", "1", "2", "3", "4", "5"}) {
      WritePicture(game.folder, std::string("graphics/other/") + stem + "_off.ogf", Solid(40, 30, kOff));
      WritePicture(game.folder, std::string("graphics/other/") + stem + "_on.ogf", Solid(40, 30, kOn));
    }
  }
  // The base class goes first because vc must be ready. The scene's channels are multiples of
  // four, so a quarter of 40, 80, 160 is exactly 10, 20, 40 with no rounding to consider.
  void SetUp() override {
    SlotScreensTest::SetUp();
    vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(Solid(640, 480, {40, 80, 160}));
  }
  // The ids of the selected (pressed) radio buttons, in list order.
  std::vector<int> Selected() {
    std::vector<int> ids;
    // A radio button keeps STATE_DOWN after the mouse is released, so this state can be read as
    // the selection. One id per row is expected, and the list order is the row order.
    for (const auto& b : screens.buttons().buttons()) {
      if (b->state == ImageButton::STATE_DOWN) ids.push_back(b->id);
    }
    return ids;
  }
  Settings& settings() { return game.settings; }
};

TEST_F(PreferencesTest, FourRowsOfRadioButtonsWithTheirPictures) {
  const std::vector<PreferenceRow>& rows = PreferenceRows();
  ASSERT_EQ(rows.size(), 4u);
  const char* labels[] = {"ＣＤ演奏", "ＭＩＤＩ演奏", "ＷＡＶＥ演奏", "メッセージ速度"};
  for (std::size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(rows[r].label, SjisFromUtf8(labels[r]));
    EXPECT_EQ(rows[r].labelX, 100);
    EXPECT_EQ(rows[r].labelY, 150 + 40 * static_cast<int>(r));
  }
  for (std::size_t r = 0; r < 3; ++r) {
    ASSERT_EQ(rows[r].buttons.size(), 2u);
    // The sound rows start 16 ids apart: 257, 273 and 289. The second button of a row has the next
    // id, so MIDI is 273 and 274.
    const int on = 257 + 16 * static_cast<int>(r);
    const RadioEntry& a = rows[r].buttons[0];
    const RadioEntry& b = rows[r].buttons[1];
    EXPECT_EQ(std::tie(a.id, a.x, a.y, a.offImage, a.onImage),
              std::make_tuple(on, 300, rows[r].labelY, std::string("other\\ari_off.ogf"), std::string("other\\ari_on.ogf")));
    EXPECT_EQ(std::tie(b.id, b.x, b.y, b.offImage, b.onImage),
              std::make_tuple(on + 1, 400, rows[r].labelY, std::string("other\\nashi_off.ogf"), std::string("other\\nashi_on.ogf")));
  }
  ASSERT_EQ(rows[3].buttons.size(), 5u);
  for (int s = 1; s <= 5; ++s) {
    // For speed s the id is 304 + s and x is 250 + 50 * s: speed 1 gives 305 at 300, speed 5 gives
    // 309 at 500. The y of 270 is the fourth label's 150 + 40 * 3.
    const RadioEntry& b = rows[3].buttons[static_cast<std::size_t>(s - 1)];
    EXPECT_EQ(std::tie(b.id, b.x, b.y), std::make_tuple(304 + s, 250 + 50 * s, 270));
    EXPECT_EQ(b.offImage, "other\\" + std::to_string(s) + "_off.ogf");
    EXPECT_EQ(b.onImage, "other\\" + std::to_string(s) + "_on.ogf");
  }
}

TEST_F(PreferencesTest, OpensWithTheConfiguredButtonsSelected) {
  // The sound fields alternate, so a mix-up between neighbouring rows would show in the ids: 0, 1,
  // 0 and speed 5 select 258, 273, 290 and 309.
  settings().player.CDPlay = 0, settings().player.MIDIPlay = 1, settings().player.WAVEPlay = 0, settings().player.MessageSpeedSetting = 5;
  screens.ShowPreferences();
  ASSERT_EQ(screens.buttons().buttons().size(), 11u);
  EXPECT_EQ(Selected(), (std::vector<int>{258, 273, 290, 309}));  // CD off: the nashi button
  EXPECT_EQ(WindowAt(405, 155), kOn);
  EXPECT_EQ(WindowAt(305, 155), kOff);
}

TEST_F(PreferencesTest, ClicksSetTheFieldsAtOnceAndReachOrvexCfg) {
  // The step table below continues from these starting values; if they differed, its first rows
  // would no longer hold.
  EXPECT_EQ(std::tie(settings().player.CDPlay, settings().player.MIDIPlay, settings().player.WAVEPlay, settings().player.MessageSpeedSetting), std::make_tuple(1, 1, 1, 3));
  screens.ShowPreferences();
  // A step lists all four fields after its click, so a click that also altered another row's field
  // would fail. The steps build on one another; the second 274 presses a button already selected
  // and must leave everything as it is.
  struct Step {
    int command;
    int cd, midi, wave, speed;
  } steps[] = {{258, 0, 1, 1, 3}, {274, 0, 0, 1, 3}, {290, 0, 0, 0, 3}, {309, 0, 0, 0, 5}, {289, 0, 0, 1, 5},
               {305, 0, 0, 1, 1}, {257, 1, 0, 1, 1}, {308, 1, 0, 1, 4}, {274, 1, 0, 1, 4}, {258, 0, 0, 1, 4}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    ClickButton(s.command);
    EXPECT_EQ(std::tie(settings().player.CDPlay, settings().player.MIDIPlay, settings().player.WAVEPlay, settings().player.MessageSpeedSetting),
              std::tie(s.cd, s.midi, s.wave, s.speed));
    EXPECT_EQ(Button(s.command)->state, ImageButton::STATE_DOWN);
  }
  EXPECT_EQ(Selected(), (std::vector<int>{258, 274, 289, 308}));
  // A click beside every button changes nothing.
  Click(620, 20);
  EXPECT_EQ(Selected(), (std::vector<int>{258, 274, 289, 308}));
  EXPECT_EQ(std::tie(settings().player.CDPlay, settings().player.MIDIPlay, settings().player.WAVEPlay, settings().player.MessageSpeedSetting), std::make_tuple(0, 0, 1, 4));
  // The message speed acts on the next text's tick period.
  EXPECT_EQ(vc.TickPeriod(), static_cast<std::uint32_t>(settings().author.BaseMsgSpeed));
  // Reopened, the screen shows what was chosen.
  screens.ShowPreferences();
  EXPECT_EQ(Selected(), (std::vector<int>{258, 274, 289, 308}));

  // The sound fields go under Sound and the speed under System. The values 0, 0, 1 and 4 differ
  // from the starting 1, 1, 1 and 3 in all but WAVEPlay.
  game.settings.WritePreferences();
  EXPECT_EQ(ProfileInt("Sound", "CDPlay", -1), 0);
  EXPECT_EQ(ProfileInt("Sound", "MIDIPlay", -1), 0);
  EXPECT_EQ(ProfileInt("Sound", "WAVEPlay", -1), 1);
  EXPECT_EQ(ProfileInt("System", "MessageSpeedSetting", -1), 4);
  // The next run reads them back.
  game.ReadConfiguration();
  screens.ShowPreferences();
  EXPECT_EQ(Selected(), (std::vector<int>{258, 274, 289, 308}));
}

TEST_F(PreferencesTest, BackgroundDarkensTheMenuPanelUnderWhiteLabels) {
  screens.ShowPreferences();
  const Px scene{40, 80, 160}, dim{10, 20, 40};
  // The panel's bounds belong to it: x from 40 to 600 and y from 40 to 440 are darkened, corners
  // included.
  for (const auto& [x, y] : {std::pair{40, 40}, {600, 40}, {40, 440}, {600, 440}, {320, 400}}) {
    EXPECT_EQ(ScreenAt(x, y), dim) << x << "," << y;
  }
  // One pixel beyond a bound the scene keeps its full brightness.
  for (const auto& [x, y] : {std::pair{39, 40}, {601, 440}, {40, 39}, {600, 441}}) EXPECT_EQ(ScreenAt(x, y), scene) << x << "," << y;
  // Counts pure white pixels in a box 25 pixels high. Asking for more than 30 proves that text is
  // there without tying the test to the shapes of the font.
  const auto whiteIn = [&](int x0, int y0, int w) {
    int n = 0;
    for (int y = y0; y < y0 + 25; ++y)
      for (int x = x0; x < x0 + w; ++x) n += ScreenAt(x, y) == Px{255, 255, 255} ? 1 : 0;
    return n;
  };
  EXPECT_GT(whiteIn(150, 100, 8 * 12), 30);
  for (const int y : {150, 190, 230, 270}) EXPECT_GT(whiteIn(100, y, 8 * 12), 30) << y;
  // The buttons are not part of the screen picture.
  EXPECT_EQ(whiteIn(300, 150, 250), 0);
}

TEST_F(PreferencesTest, APictureThatDoesNotLoadLeavesTheRestOfItsRowOut) {
  // Replaces files the constructor wrote. One is an on picture and the other an off picture, so a
  // failure of either kind is covered.
  game.folder.Write("graphics/other/nashi_on.ogf", "not a picture");
  game.folder.Write("graphics/other/3_off.ogf", "not a picture");
  screens.ShowPreferences();
  std::vector<int> ids;
  for (const auto& b : screens.buttons().buttons()) ids.push_back(b->id);
  // A failure ends its own row only. The sound rows keep their first button, and the speed row
  // stops at 3, so 308 and 309 are absent although their pictures are good.
  EXPECT_EQ(ids, (std::vector<int>{257, 273, 289, 305, 306}));
}

}  // namespace
}  // namespace screens_test
