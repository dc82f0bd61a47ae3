// Where log lines go, their line ends and their cut.
#include "common/log.h"

#include <gtest/gtest.h>

#include "support/testgame.h"

namespace {

using testing_support::TestGame;

// The pane is one shared instance, so text left by one test would show up in the next. Declared
// first in a test, the guard is destroyed last, after the TestGame.
struct PaneGuard {
  PaneGuard() {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(false);
  }
  ~PaneGuard() {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }
};

TEST(Log, FileOnlyWithoutDebugMode) {
  PaneGuard pane;
  TestGame game("[Debug]\nDebugLog2File=run.log\n");
  Log("a\r\nb\n");
  Log("%s=%d\n", "x", 5);
  // Each \n gains a \r even when one already stands before it, so "a\r\nb\n" is stored as
  // "a\r\r\nb\r\n". The name comes from the settings because reading the configuration replaces
  // "run.log" with a stamped one.
  EXPECT_EQ(game.folder.Read(game.settings.author.DebugLog2File), "a\r\r\nb\r\nx=5\r\n");
  EXPECT_EQ(CLogPane::Instance().text(), "");
}

TEST(Log, PaneOnlyWithoutLogFile) {
  PaneGuard pane;
  TestGame game("[Debug]\nDebugMode=1\n");
  Log("a\r\nb\n");
  EXPECT_EQ(CLogPane::Instance().text(), "a\r\nb\r\n");
  LogToFile("nowhere\n");  // no file configured: dropped
  // Two carriage returns before a line feed shrink to one, so the pane never shows the doubled
  // form that the file keeps.
  EXPECT_EQ(PaneLineEnds("x\r\r\ny"), "x\r\ny");
}

TEST(Log, NothingWithNeitherAndFileIsUtf8) {
  PaneGuard pane;
  {
    TestGame game;
    Log("silent\n");
    EXPECT_EQ(CLogPane::Instance().text(), "");
  }
  TestGame game("[Debug]\nDebugLog2File=x.txt\n");
  Log("\x89\xE6\x91\x9C\n");  // 画像 in Shift-JIS
  LogToFile("WindowPos:(%d,%d)-(%d,%d)\n", 1, 2, 3, 4);
  EXPECT_EQ(game.folder.Read(game.settings.author.DebugLog2File), "\xE7\x94\xBB\xE5\x83\x8F\r\nWindowPos:(1,2)-(3,4)\r\n");
}

TEST(Log, LongLinesAreCutAt1023Bytes) {
  PaneGuard pane;
  TestGame game("[Debug]\nDebugLog2File=x.txt\nDebugMode=1\n");
  const std::string big(5000, 'z');
  Log("%s\n", big.c_str());
  // The line feed sits at byte 5001, beyond the cut, so neither target gets a line end.
  EXPECT_EQ(game.folder.Read(game.settings.author.DebugLog2File), std::string(1023, 'z'));
  EXPECT_EQ(CLogPane::Instance().text(), std::string(1023, 'z'));
}

TEST(Log, AFullPaneIsEmptiedAndTheLineLost) {
  PaneGuard pane;
  TestGame game("[Debug]\nDebugMode=1\n");
  const std::string line(1000, 'p');
  // 30 * 1000 bytes without line ends still fit. The 8 bytes of "overflow" do not, and they are
  // dropped along with the old text.
  for (int i = 0; i < 30; ++i) Log("%s", line.c_str());
  EXPECT_EQ(CLogPane::Instance().text().size(), 30000u);
  Log("overflow");
  EXPECT_EQ(CLogPane::Instance().text(), "");
  Log("next");
  EXPECT_EQ(CLogPane::Instance().text(), "next");
}

TEST(Log, TwoRunsInOneSecondShareTheFile) {
  PaneGuard pane;
  TestGame game("[Debug]\nDebugLog2File=run.log\n");
  Log("first\n");
  const std::string name = game.settings.author.DebugLog2File;
  game.ReadConfiguration();  // a second start within the same second
  // The name holds the time to the second, so a clock tick between the two starts gives two files
  // and nothing to compare.
  if (game.settings.author.DebugLog2File != name) GTEST_SKIP() << "the clock moved to the next second";
  Log("second\n");
  EXPECT_EQ(game.folder.Read(name), "first\r\nsecond\r\n");
}

TEST(Log, EachLineIsInTheFileAtOnceAndANewNameStartsAnotherFile) {
  PaneGuard pane;
  TestGame game("[Debug]\nDebugLog2File=run.log\n");
  const std::string first = game.settings.author.DebugLog2File;
  for (int i = 0; i < 3; ++i) {
    Log("line %d\n", i);
    EXPECT_EQ(game.folder.Read(first).size(), 8u * static_cast<std::size_t>(i + 1)) << i;
  }
  game.settings.author.DebugLog2File = "other.log";
  Log("moved\n");
  EXPECT_EQ(game.folder.Read("other.log"), "moved\r\n");
  EXPECT_EQ(game.folder.Read(first), "line 0\r\nline 1\r\nline 2\r\n");
}

}  // namespace
