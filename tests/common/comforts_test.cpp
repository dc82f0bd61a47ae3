// The comforts' own per-user file: the round trip, damaged files, and that Orvex.cfg never holds
// any of it.
#include <gtest/gtest.h>

#include "common/comforts.h"
#include "common/log.h"
#include "support/appgame.h"
#include "support/testgame.h"

namespace {

using testing_support::TempFolder;
using testing_support::TestGame;

TEST(Comforts, MissingFileGivesTheDefaultsAndEveryValueRoundTrips) {
  TempFolder dir;
  const std::string path = dir.engine() + "comforts.ini";
  PlayerComforts read;
  read.MusicVolume = 7;
  read.Read(path);
  EXPECT_EQ(read, PlayerComforts{});

  for (const PlayerComforts& c : {PlayerComforts{0, 200, 25, SkipMode::All, ScalingMode::Integer},
                                  PlayerComforts{55, 1, 400, SkipMode::Read, ScalingMode::Fit},
                                  PlayerComforts{}}) {
    ASSERT_TRUE(c.Write(path));
    PlayerComforts back;
    back.Read(path);
    EXPECT_EQ(back, c) << dir.Read("comforts.ini");
  }
}

TEST(Comforts, DamagedFileOrValueGivesTheDefaultWithALogLine) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    PlayerComforts expected;
  };
  const Case cases[] = {
      {"[Comforts]\nMusicVolume=101\nTextSpeed=-1\nAutoSpeed=24\nSkip=some\nScaling=stretch\n", {}},
      {"[Comforts]\nMusicVolume=40x\nTextSpeed=0x10\nAutoSpeed=\xff\nSkip=ALL\n",
       {100, 0, 100, SkipMode::All, ScalingMode::Auto}},
      {"[Comforts]\nMusicVolume=30\nScaling=fit\n\0\1\2binary"s, {}},  // not text: none of it is read
  };
  for (const Case& c : cases) {
    TestGame game("[Debug]\nDebugMode=1\n");
    CLogPane::Instance().SetEcho(false);
    CLogPane::Instance().Clear();
    game.folder.Write("comforts.ini", c.text);
    PlayerComforts read;
    read.Read(game.folder.engine() + "comforts.ini");
    EXPECT_EQ(read, c.expected) << c.text;
    EXPECT_NE(CLogPane::Instance().text().find("comforts: "), std::string::npos) << c.text;
    CLogPane::Instance().SetEcho(true);
  }
}

// The run's changes go to the per-user file, only when there are any; Orvex.cfg gets none of them.
TEST(Comforts, TheRunWritesThemIntoTheConfigFolderAndNeverIntoOrvexCfg) {
  TempFolder config;
  const testing_support::ScopedEnv home("XDG_CONFIG_HOME", config.native());
  const std::string file = config.native() + "/orvex/comforts.ini";
  testing_support::AppGame game("[System]\nMessageSpeedSetting=2\n");
  game.app->WriteConfiguration();
  EXPECT_FALSE(config.Exists("orvex/comforts.ini"));

  game.app->settings().comforts.MusicVolume = 35;
  game.app->settings().comforts.Skip = SkipMode::All;
  game.app->WriteConfiguration();
  const std::string cfg = game.folder.Read("Orvex.cfg");
  for (const char* key : {"MusicVolume", "TextSpeed", "AutoSpeed", "Skip", "Scaling", "Comforts"}) {
    EXPECT_EQ(cfg.find(key), std::string::npos) << key << " in\n" << cfg;
  }
  game.app->ReadConfiguration();
  EXPECT_EQ(game.app->settings().comforts, (PlayerComforts{35, 0, 100, SkipMode::All, ScalingMode::Auto}))
      << config.Read("orvex/comforts.ini");
}

}  // namespace
