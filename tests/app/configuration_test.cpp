// Orvex.cfg: every default and clamp, the Dir rule, the log-file name and the write-back.
#include <gtest/gtest.h>

#include <regex>

#include "app/engineapp.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "support/testgame.h"

namespace {

using testing_support::TestGame;

// Reads Orvex.cfg texts into the engine and checks the fields that result. This first test runs on
// an empty folder and sets up its own backend; the others pass their text, if any, to TestGame and
// look at its app, where the settings have already been read. The later tests go further: one
// changes fields and compares the written file byte for byte, another loads a second configuration
// whose folders hang below a base folder.
TEST(Configuration, DefaultsWithoutAFile) {
  testing_support::TempFolder dir;
  platform::NullBackend backend;
  CEngineApp app(backend, dir.engine());
  app.ReadConfiguration();
  EXPECT_EQ(app.SubSystemName, "");
  // A folder setting that is missing still gets its closing backslash, so an empty name becomes a
  // lone one.
  EXPECT_EQ(app.SaveDir, "\\");
  EXPECT_EQ(app.BaseMsgSpeed, 15);
  EXPECT_EQ(app.MessageSpeedSetting, 3);
  EXPECT_EQ(app.UserDataCompress, 1);
  EXPECT_EQ(app.ScenarioDir, "\\");
  EXPECT_EQ(app.GraphicsDir, "\\");
  EXPECT_EQ(app.OpeningMovie, "open.avi");
  // The font name is held in code page 932 and has to be converted before it can match the UTF-8
  // literal.
  EXPECT_EQ(platform::cp932::ToUtf8(app.FontFace), "ＭＳ ゴシック");
  EXPECT_EQ(app.UseActiveMovie, 1);
  EXPECT_EQ(app.UseDirectDraw, 0);
  EXPECT_EQ(app.PictureCacheSize, 64);
  EXPECT_EQ(app.CDPlay, 1);
  EXPECT_EQ(app.MIDIPlay, 1);
  EXPECT_EQ(app.WAVEPlay, 1);
  EXPECT_EQ(app.DebugMode, 0);
  EXPECT_EQ(app.DebugLog2File, "");
  EXPECT_EQ(app.AnotherStoryActive, 0);
  EXPECT_EQ(ProfilePath(), dir.engine() + "Orvex.cfg");
}

// The member pointer lets one loop check a different int field in each row.
struct ClampCase {
  const char* cfg;
  int CEngineApp::*field;
  int expected;
};

TEST(Configuration, NumbersAreClampedAndConverted) {
  // An empty value falls back to the default, 15 for BaseMsgSpeed, while "abc" counts as 0 and is
  // then raised to the minimum of 1. Negative switches differ by key: CDPlay=-3 turns off,
  // UseDirectDraw=-2 turns on. ProcTextOutput has an effect only together with DebugMode=1.
  const ClampCase cases[] = {
      {"[System]\nBaseMsgSpeed=0\n", &CEngineApp::BaseMsgSpeed, 1},
      {"[System]\nBaseMsgSpeed=500\n", &CEngineApp::BaseMsgSpeed, 200},
      {"[System]\nBaseMsgSpeed=abc\n", &CEngineApp::BaseMsgSpeed, 1},
      {"[System]\nBaseMsgSpeed=\n", &CEngineApp::BaseMsgSpeed, 15},
      {"[System]\nMessageSpeedSetting=9\n", &CEngineApp::MessageSpeedSetting, 5},
      {"[System]\nMessageSpeedSetting=0\n", &CEngineApp::MessageSpeedSetting, 1},
      {"[Sound]\nCDPlay=-3\n", &CEngineApp::CDPlay, 0},
      {"[Sound]\nMIDIPlay=7\n", &CEngineApp::MIDIPlay, 1},
      {"[Sound]\nUseASPI=5\n", &CEngineApp::UseASPI, 1},
      {"[Graphics]\nUseActiveMovie=0\n", &CEngineApp::UseActiveMovie, 0},
      {"[Graphics]\nUseDirectDraw=-2\n", &CEngineApp::UseDirectDraw, 1},
      {"[Graphics]\nWindowPosX=-40\n", &CEngineApp::WindowPosX, -40},
      {"[Graphics]\nPictureCacheSize=0\n", &CEngineApp::PictureCacheSize, 0},
      {"[Graphics]\nPictureCacheSize=-5\n", &CEngineApp::PictureCacheSize, 0},
      {"[Graphics]\nPictureCacheSize=100000\n", &CEngineApp::PictureCacheSize, 4096},
      {"[Debug]\nProcTextOutput=1\n", &CEngineApp::ProcTextOutput, 0},
      {"[Debug]\nDebugMode=1\nProcTextOutput=1\nMessageNoWait=1\n", &CEngineApp::ProcTextOutput, 1},
      {"[Debug]\nMessageNoWait=1\n", &CEngineApp::MessageNoWait, 0},
  };
  for (const ClampCase& c : cases) {
    // A new game for each row keeps one row's settings out of the next.
    TestGame game(c.cfg);
    EXPECT_EQ((*game.app).*(c.field), c.expected) << c.cfg;
  }
}

TEST(Configuration, FoldersGetTheirBackslashAndNamesSkipEntryZero) {
  TestGame game(
      "[Scenario]\nDir=data\nInitialFile=start\nMacroFile=macro.OLS\n"
      "[Graphics]\nDir=gr\\\nBGDir=bg\n[System]\nName0=zero\nName5=five\nName9=nine\n");
  EXPECT_EQ(game.app->ScenarioDir, "data\\");
  // "gr\" already ends in a backslash and does not get a second one.
  EXPECT_EQ(game.app->GraphicsDir, "gr\\");
  EXPECT_EQ(game.app->BGDir, "bg\\");
  EXPECT_EQ(game.app->EventDir, "\\");
  EXPECT_EQ(game.app->InitialFile, "start");
  EXPECT_EQ(game.app->MacroFile, "macro.OLS");
  EXPECT_EQ(game.app->Names[0], "");
  EXPECT_EQ(game.app->Names[5], "five");
  EXPECT_EQ(game.app->Names[9], "nine");
}

TEST(Configuration, LogFileNameTakesTheStemAndTheStartTime) {
  TestGame game("[Debug]\nDebugLog2File=logs\\trace.txt\n");
  // regex_match must cover the whole name, so this also proves that the folder "logs" and the
  // ending ".txt" are gone.
  EXPECT_TRUE(std::regex_match(game.app->DebugLog2File, std::regex(R"(trace\d{8}_\d{6}\.log)")))
      << game.app->DebugLog2File;
}

TEST(Configuration, WriteBackChangesOnlyTheSevenPreferences) {
  const std::string cfg =
      "; my game\r\n[System]\r\nMessageSpeedSetting=9\r\nBaseMsgSpeed=500\r\n\r\n"
      "[Graphics]\r\nDisplayMode = 0\r\n[Sound]\r\nCDPlay=-3\r\nMIDIPlay=\"1\"\r\n";
  TestGame game(cfg);
  game.app->DisplayMode = 1;
  game.app->WindowPosX = 12;
  game.app->WindowPosY = -4;
  game.app->WAVEPlay = 8;
  game.app->WriteConfiguration();
  // MessageSpeedSetting goes back as the clamped 5, but BaseMsgSpeed keeps its 500 in the file
  // although it is read as 200. Keys that were missing are added at the end of their section,
  // before the next header. The text left of "=" stays as it was, hence "DisplayMode =1", and the
  // quotes around MIDIPlay's value go.
  EXPECT_EQ(game.folder.Read("Orvex.cfg"),
            "; my game\r\n[System]\r\nMessageSpeedSetting=5\r\nBaseMsgSpeed=500\r\n\r\n"
            "[Graphics]\r\nDisplayMode =1\r\nWindowPosX=12\r\nWindowPosY=-4\r\n"
            "[Sound]\r\nCDPlay=0\r\nMIDIPlay=1\r\nWAVEPlay=1\r\n");
}

TEST(Configuration, AnotherStoryPaths) {
  TestGame game;
  game.folder.Write("another/s1/another.cfg",
                    "[Scenario]\nInitialFile=as1\nDir=sc\nMacroFile=m.OLS\n[Graphics]\nDir=g\nBGDir=b\\\n");
  const std::string base = game.folder.engine() + "another\\s1";
  game.app->LoadAnotherConfig(base);
  EXPECT_EQ(game.app->AnotherBaseDir, base + "\\");
  EXPECT_EQ(game.app->AnotherInitialFile, "as1");
  EXPECT_EQ(game.app->AnotherScenarioDir, base + "\\sc\\");
  // Here the macro file gets the full scenario folder in front, unlike the main configuration,
  // which keeps the bare name.
  EXPECT_EQ(game.app->AnotherMacroFile, base + "\\sc\\m.OLS");
  EXPECT_EQ(game.app->AnotherGraphicsDir, base + "\\g\\");
  EXPECT_EQ(game.app->AnotherBGDir, base + "\\b\\");
  // The base already ends in a backslash and the missing folder adds its own, which makes two.
  EXPECT_EQ(game.app->AnotherEventDir, base + "\\\\");
}

}  // namespace
