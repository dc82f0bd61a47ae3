// The settings of Orvex.cfg: every default and clamp, the Dir rule, the log-file name and the
// write-back.
#include <gtest/gtest.h>

#include <regex>

#include "common/settings.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "support/testgame.h"

namespace {

using testing_support::TestGame;

TEST(Configuration, DefaultsWithoutAFile) {
  testing_support::TempFolder dir;
  Settings settings;
  // Starts away from its default, so the zero expected below can only come from Read resetting it.
  settings.another.AnotherStoryActive = 1;
  settings.Read(dir.engine() + "Orvex.cfg");
  const AuthorSettings& author = settings.author;
  const PlayerPreferences& player = settings.player;
  EXPECT_EQ(author.SubSystemName, "");
  // A missing Dir goes through the same backslash rule as a given one, so the empty name becomes a
  // lone backslash.
  EXPECT_EQ(author.SaveDir, "\\");
  EXPECT_EQ(author.BaseMsgSpeed, 15);
  EXPECT_EQ(player.MessageSpeedSetting, 3);
  EXPECT_EQ(author.UserDataCompress, 1);
  EXPECT_EQ(author.ScenarioDir, "\\");
  EXPECT_EQ(author.GraphicsDir, "\\");
  EXPECT_EQ(author.OpeningMovie, "open.avi");
  // The font name is held in code page 932 and has to be converted before it can match the UTF-8
  // literal.
  EXPECT_EQ(platform::cp932::ToUtf8(author.FontFace), "ＭＳ ゴシック");
  EXPECT_EQ(author.UseActiveMovie, 1);
  EXPECT_EQ(author.UseDirectDraw, 0);
  EXPECT_EQ(author.PictureCacheSize, 64);
  EXPECT_EQ(player.CDPlay, 1);
  EXPECT_EQ(player.MIDIPlay, 1);
  EXPECT_EQ(player.WAVEPlay, 1);
  EXPECT_EQ(author.DebugMode, 0);
  EXPECT_EQ(author.DebugLog2File, "");
  EXPECT_EQ(author.SoundFont, "");
  EXPECT_EQ(settings.another.AnotherStoryActive, 0);
  // Read also records the file's path as the profile path, even though no such file exists here.
  EXPECT_EQ(ProfilePath(), dir.engine() + "Orvex.cfg");
}

// --debug: debug mode whatever the file says, and the keys that only debug mode reads.
TEST(Configuration, ForcedDebugModeReadsTheDebugKeys) {
  TestGame game("[Debug]\nDebugMode=0\nProcTextOutput=1\n");
  // The file itself says DebugMode=0. The second argument overrides that before the debug keys are
  // looked at, so ProcTextOutput=1 is taken.
  game.settings.Read(game.folder.engine() + "Orvex.cfg", true);
  EXPECT_EQ(game.settings.author.DebugMode, 1);
  EXPECT_EQ(game.settings.author.ProcTextOutput, 1);
}

// One row of the table. Exactly one of the two member pointers is set and the other is null, which
// tells the loop whether to look in the author or the player settings.
struct ClampCase {
  const char* cfg;
  int AuthorSettings::*author;    // the field read, or
  int PlayerPreferences::*player;
  int expected;
};

TEST(Configuration, NumbersAreClampedAndConverted) {
  // Text that is no number converts to 0 and is then clamped, so BaseMsgSpeed=abc gives 1, while
  // an empty value counts as missing and gives the default 15. Switches differ for negatives:
  // CDPlay=-3 ends as 0, but UseDirectDraw=-2 ends as 1. WindowPosX keeps its sign. The debug keys
  // stay 0 unless DebugMode is on in the same file.
  const ClampCase cases[] = {
      {"[System]\nBaseMsgSpeed=0\n", &AuthorSettings::BaseMsgSpeed, nullptr, 1},
      {"[System]\nBaseMsgSpeed=500\n", &AuthorSettings::BaseMsgSpeed, nullptr, 200},
      {"[System]\nBaseMsgSpeed=abc\n", &AuthorSettings::BaseMsgSpeed, nullptr, 1},
      {"[System]\nBaseMsgSpeed=\n", &AuthorSettings::BaseMsgSpeed, nullptr, 15},
      {"[System]\nMessageSpeedSetting=9\n", nullptr, &PlayerPreferences::MessageSpeedSetting, 5},
      {"[System]\nMessageSpeedSetting=0\n", nullptr, &PlayerPreferences::MessageSpeedSetting, 1},
      {"[Sound]\nCDPlay=-3\n", nullptr, &PlayerPreferences::CDPlay, 0},
      {"[Sound]\nMIDIPlay=7\n", nullptr, &PlayerPreferences::MIDIPlay, 1},
      {"[Sound]\nUseASPI=5\n", &AuthorSettings::UseASPI, nullptr, 1},
      {"[Graphics]\nUseActiveMovie=0\n", &AuthorSettings::UseActiveMovie, nullptr, 0},
      {"[Graphics]\nUseDirectDraw=-2\n", &AuthorSettings::UseDirectDraw, nullptr, 1},
      {"[Graphics]\nWindowPosX=-40\n", nullptr, &PlayerPreferences::WindowPosX, -40},
      {"[Graphics]\nPictureCacheSize=0\n", &AuthorSettings::PictureCacheSize, nullptr, 0},
      {"[Graphics]\nPictureCacheSize=-5\n", &AuthorSettings::PictureCacheSize, nullptr, 0},
      {"[Graphics]\nPictureCacheSize=100000\n", &AuthorSettings::PictureCacheSize, nullptr, 4096},
      {"[Debug]\nProcTextOutput=1\n", &AuthorSettings::ProcTextOutput, nullptr, 0},
      {"[Debug]\nDebugMode=1\nProcTextOutput=1\nMessageNoWait=1\n", &AuthorSettings::ProcTextOutput, nullptr, 1},
      {"[Debug]\nMessageNoWait=1\n", &AuthorSettings::MessageNoWait, nullptr, 0},
  };
  for (const ClampCase& c : cases) {
    // A new game per row reads only that row's text, so no value carries over from the row before.
    TestGame game(c.cfg);
    EXPECT_EQ(c.author ? game.settings.author.*(c.author) : game.settings.player.*(c.player), c.expected) << c.cfg;
  }
}

TEST(Configuration, FoldersGetTheirBackslashAndNamesSkipEntryZero) {
  TestGame game(
      "[Scenario]\nDir=data\nInitialFile=start\nMacroFile=macro.OLS\n"
      "[Graphics]\nDir=gr\\\nBGDir=bg\n[System]\nName0=zero\nName5=five\nName9=nine\n");
  EXPECT_EQ(game.settings.author.ScenarioDir, "data\\");
  // "gr\" already ends in a backslash and gets no second one, unlike "data" and "bg".
  EXPECT_EQ(game.settings.author.GraphicsDir, "gr\\");
  EXPECT_EQ(game.settings.author.BGDir, "bg\\");
  EXPECT_EQ(game.settings.author.EventDir, "\\");
  EXPECT_EQ(game.settings.author.InitialFile, "start");
  EXPECT_EQ(game.settings.author.MacroFile, "macro.OLS");
  // Name0 is present in the file but is not read, so entry 0 stays empty.
  EXPECT_EQ(game.settings.author.Names[0], "");
  EXPECT_EQ(game.settings.author.Names[5], "five");
  EXPECT_EQ(game.settings.author.Names[9], "nine");
}

TEST(Configuration, LogFileNameTakesTheStemAndTheStartTime) {
  TestGame game("[Debug]\nDebugLog2File=logs\\trace.txt\n");
  // Both the folder "logs\" and the extension ".txt" are dropped. What remains is the stem, eight
  // digits, an underscore, six digits and ".log".
  EXPECT_TRUE(std::regex_match(game.settings.author.DebugLog2File, std::regex(R"(trace\d{8}_\d{6}\.log)")))
      << game.settings.author.DebugLog2File;
}

TEST(Configuration, WriteBackChangesOnlyTheSevenPreferences) {
  // The text mixes the cases the writer must cope with: a comment, a blank line, values out of
  // range, spaces around the equals sign, quotes and missing keys.
  const std::string cfg =
      "; my game\r\n[System]\r\nMessageSpeedSetting=9\r\nBaseMsgSpeed=500\r\n\r\n"
      "[Graphics]\r\nDisplayMode = 0\r\n[Sound]\r\nCDPlay=-3\r\nMIDIPlay=\"1\"\r\n";
  TestGame game(cfg);
  game.settings.player.DisplayMode = 1;
  game.settings.player.WindowPosX = 12;
  game.settings.player.WindowPosY = -4;
  // Out of range on purpose: the value is brought to 1 on its way to the file, not stored as 8.
  game.settings.player.WAVEPlay = 8;
  game.settings.WritePreferences();
  // A key already present is rewritten in place and keeps its text up to the equals sign, hence
  // "DisplayMode =1". Missing keys are added at the end of their section. MessageSpeedSetting and
  // CDPlay come back as the clamped 5 and 0, while BaseMsgSpeed stays 500 because it is not a
  // preference, although reading limits it to 200.
  EXPECT_EQ(game.folder.Read("Orvex.cfg"),
            "; my game\r\n[System]\r\nMessageSpeedSetting=5\r\nBaseMsgSpeed=500\r\n\r\n"
            "[Graphics]\r\nDisplayMode =1\r\nWindowPosX=12\r\nWindowPosY=-4\r\n"
            "[Sound]\r\nCDPlay=0\r\nMIDIPlay=1\r\nWAVEPlay=1\r\n");
}

}  // namespace
