// The preferences screen: its rows, the buttons the configuration selects, the fields its
// commands set and their way back into Orvex.cfg, and its background.
#include "common/sjis.h"
#include "common/utilities.h"
#include "screens/preferencesscreen.h"
#include "slotscreenstest.h"

namespace screens_test {
namespace {

class PreferencesTest : public ScreenTest {
 protected:
  CEngineApp& app() { return *game.app; }
  std::string Cfg() const { return game.folder.Read("Orvex.cfg"); }
};

TEST_F(PreferencesTest, RowsWithTheirButtonsAndPictures) {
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
    const int on = 257 + 16 * static_cast<int>(r);
    const PreferenceButton& a = rows[r].buttons[0];
    const PreferenceButton& b = rows[r].buttons[1];
    EXPECT_EQ(std::tie(a.command, a.x, a.y, a.offImage, a.onImage),
              std::make_tuple(on, 300, rows[r].labelY, std::string("other\\ari_off.ogf"), std::string("other\\ari_on.ogf")));
    EXPECT_EQ(std::tie(b.command, b.x, b.y, b.offImage, b.onImage),
              std::make_tuple(on + 1, 400, rows[r].labelY, std::string("other\\nashi_off.ogf"), std::string("other\\nashi_on.ogf")));
  }
  ASSERT_EQ(rows[3].buttons.size(), 5u);
  for (int s = 1; s <= 5; ++s) {
    const PreferenceButton& b = rows[3].buttons[static_cast<std::size_t>(s - 1)];
    EXPECT_EQ(std::tie(b.command, b.x, b.y), std::make_tuple(304 + s, 250 + 50 * s, 270));
    EXPECT_EQ(b.offImage, "other\\" + std::to_string(s) + "_off.ogf");
    EXPECT_EQ(b.onImage, "other\\" + std::to_string(s) + "_on.ogf");
  }
}

TEST_F(PreferencesTest, TheConfigurationSelectsOneButtonPerRow) {
  app().CDPlay = 0, app().MIDIPlay = 1, app().WAVEPlay = 0, app().MessageSpeedSetting = 5;
  EXPECT_EQ(SelectedPreferenceCommand(app(), 0), 258);  // CD off: the nashi button
  EXPECT_EQ(SelectedPreferenceCommand(app(), 1), 273);
  EXPECT_EQ(SelectedPreferenceCommand(app(), 2), 290);
  EXPECT_EQ(SelectedPreferenceCommand(app(), 3), 309);
  app().CDPlay = 1, app().MessageSpeedSetting = 1;
  EXPECT_EQ(SelectedPreferenceCommand(app(), 0), 257);
  EXPECT_EQ(SelectedPreferenceCommand(app(), 3), 305);
}

TEST_F(PreferencesTest, CommandsSetTheirFieldAtOnceAndReachOrvexCfgAtExit) {
  struct Step {
    int command;
    int cd, midi, wave, speed;
  } steps[] = {
      {258, 0, 1, 1, 3}, {274, 0, 0, 1, 3}, {290, 0, 0, 0, 3}, {309, 0, 0, 0, 5}, {289, 0, 0, 1, 5},
      {305, 0, 0, 1, 1}, {257, 1, 0, 1, 1}, {307, 1, 0, 1, 3}, {273, 1, 1, 1, 3}, {308, 1, 1, 1, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    EXPECT_TRUE(ApplyPreferenceCommand(app(), s.command));
    EXPECT_EQ(std::tie(app().CDPlay, app().MIDIPlay, app().WAVEPlay, app().MessageSpeedSetting),
              std::tie(s.cd, s.midi, s.wave, s.speed));
  }
  for (const int other : {17, 18, 256, 259, 272, 275, 288, 291, 304, 310, 16389}) {
    EXPECT_FALSE(ApplyPreferenceCommand(app(), other)) << other;
  }
  EXPECT_EQ(std::tie(app().CDPlay, app().MIDIPlay, app().WAVEPlay, app().MessageSpeedSetting), std::make_tuple(1, 1, 1, 4));
  // The message speed acts on the next text's tick period.
  EXPECT_EQ(vc.TickPeriod(), static_cast<std::uint32_t>(app().BaseMsgSpeed));

  ApplyPreferenceCommand(app(), 258);
  ApplyPreferenceCommand(app(), 290);
  ApplyPreferenceCommand(app(), 309);
  app().WriteConfiguration();
  EXPECT_EQ(ProfileInt("Sound", "CDPlay", -1), 0);
  EXPECT_EQ(ProfileInt("Sound", "MIDIPlay", -1), 1);
  EXPECT_EQ(ProfileInt("Sound", "WAVEPlay", -1), 0);
  EXPECT_EQ(ProfileInt("System", "MessageSpeedSetting", -1), 5);
  // The next run reads them back and selects the same buttons.
  app().ReadConfiguration();
  EXPECT_EQ(SelectedPreferenceCommand(app(), 0), 258);
  EXPECT_EQ(SelectedPreferenceCommand(app(), 2), 290);
  EXPECT_EQ(SelectedPreferenceCommand(app(), 3), 309);
}

TEST_F(PreferencesTest, BackgroundDarkensTheMenuPanelUnderWhiteLabels) {
  vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(display_test::Solid(640, 480, 40, 80, 160));
  CPreferencesScreen screen(vc);
  screen.DrawBackground();
  const Px scene{40, 80, 160}, dim{10, 20, 40};
  for (const auto& [x, y] : {std::pair{40, 40}, {600, 40}, {40, 440}, {600, 440}, {320, 400}}) {
    EXPECT_EQ(ScreenAt(x, y), dim) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{39, 40}, {601, 440}, {40, 39}, {600, 441}}) EXPECT_EQ(ScreenAt(x, y), scene) << x << "," << y;
  // The heading and each label are white text on the panel; nothing is drawn where the
  // buttons go.
  const auto whiteIn = [&](int x0, int y0, int w) {
    int n = 0;
    for (int y = y0; y < y0 + 25; ++y)
      for (int x = x0; x < x0 + w; ++x) n += ScreenAt(x, y) == Px{255, 255, 255} ? 1 : 0;
    return n;
  };
  EXPECT_GT(whiteIn(150, 100, 8 * 12), 30);
  for (const int y : {150, 190, 230, 270}) EXPECT_GT(whiteIn(100, y, 8 * 12), 30) << y;
  EXPECT_EQ(whiteIn(300, 150, 250), 0);
}

}  // namespace
}  // namespace screens_test
