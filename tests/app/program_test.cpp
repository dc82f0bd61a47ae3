// The orvex program end to end: options, a headless run with its log, the single-copy rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "display/dib.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "support/runcommand.h"
#include "support/testgame.h"
#include "support/titlegame.h"
#include "support/xserver.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempFolder;

const std::string kOrvex = std::string(ORVEX_BINARY_DIR) + "/orvex";

// The dated log files of a game whose DebugLog2File is STEM.txt or STEM.log.
std::vector<std::string> LogFiles(const TempFolder& dir, const std::string& stem = "trace") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.native())) {
    const std::string name = e.path().filename().string();
    if (std::regex_match(name, std::regex(stem + R"(\d{8}_\d{6}\.log)"))) names.push_back(name);
  }
  return names;
}

// Runs the game in `dir` in a real window for `seconds`, replaying dir/input.txt and leaving the
// last picture in dir/shot.png; `environment` goes before the command. The run's one log.
std::string RunInAWindow(const TempFolder& dir, int seconds, const std::string& environment = "") {
  std::string out;
  EXPECT_EQ(RunCommand("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + environment + kOrvex + " --run-for " +
                           std::to_string(seconds) + " --input " + dir.native() + "/input.txt --screenshot " +
                           dir.native() + "/shot.png " + dir.native(),
                       &out),
            0)
      << out;
  const std::vector<std::string> logs = LogFiles(dir);
  EXPECT_EQ(logs.size(), 1u);
  return logs.empty() ? std::string() : dir.Read(logs[0]);
}

TEST(Program, HelpVersionAndBadArguments) {
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --help", &out), 0);
  EXPECT_NE(out.find("--headless"), std::string::npos);
  EXPECT_EQ(RunCommand(kOrvex + " --version", &out), 0);
  EXPECT_NE(out.find(ORVEX_VERSION), std::string::npos);
  EXPECT_EQ(RunCommand(kOrvex + " --bogus", &out), 2);
  EXPECT_EQ(RunCommand(kOrvex + " --headless /nonexistent/game", &out), 2);
  EXPECT_NE(out.find("/nonexistent/game"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  EXPECT_EQ(RunCommand(kOrvex + " --run-for abc /tmp", &out), 2);
}

// Every program (orvex and each orvex-* tool the build made) answers --help and --version with
// status 0 and reads no file of that name.
TEST(Program, EveryToolAnswersHelpAndVersion) {
  TempFolder dir;
  dir.Write("--help", "not a save file");
  dir.Write("--version", "not a save file");
  std::vector<std::string> tools;
  for (const auto& e : std::filesystem::directory_iterator(ORVEX_BINARY_DIR)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && (name == "orvex" || name.starts_with("orvex-"))) tools.push_back(name);
  }
  EXPECT_GE(tools.size(), 4u);
  for (const std::string& tool : tools) {
    const std::string program = "cd '" + dir.native() + "' && '" ORVEX_BINARY_DIR "/" + tool + "'";
    std::string out;
    EXPECT_EQ(RunCommand(program + " --help", &out), 0) << tool << ": " << out;
    EXPECT_EQ(out.rfind("usage: ", 0), 0u) << tool << ": " << out;
    EXPECT_EQ(RunCommand(program + " --version", &out), 0) << tool << ": " << out;
    EXPECT_EQ(out, tool + " " ORVEX_VERSION "\n") << tool;
  }
}

TEST(Program, HeadlessRunLogsAndWritesBackOnlyThePreferences) {
  TempFolder dir;
  const std::string cfg =
      "[System]\r\nSubSystemName=Test\r\nMessageSpeedSetting=9\r\n"
      "[Debug]\r\nDebugLog2File=logs\\trace.txt\r\n; keep me\r\n";
  dir.Write("Orvex.cfg", cfg);
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  ASSERT_EQ(RunCommand(kOrvex + " --headless --run-for 5 " + dir.native(), &out), 0) << out;
  // Five seconds of virtual time take a moment.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_EQ(LogFiles(dir).size(), 1u);
  // The version line opens the log, before the lines of the display and the sound manager.
  const std::string log = dir.Read(LogFiles(dir)[0]);
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), "ORVEX Ver." ORVEX_VERSION "  -  Initialized...\r\n") << log;
  EXPECT_EQ(dir.Read("Orvex.cfg"),
            "[System]\r\nSubSystemName=Test\r\nMessageSpeedSetting=5\r\n"
            "[Debug]\r\nDebugLog2File=logs\\trace.txt\r\n; keep me\r\n"
            "[Graphics]\r\nDisplayMode=0\r\nWindowPosX=0\r\nWindowPosY=0\r\n"
            "[Sound]\r\nCDPlay=1\r\nMIDIPlay=1\r\nWAVEPlay=1\r\n");
}

TEST(Program, ASecondCopyEndsAtOnceWithoutTouchingTheConfiguration) {
  TempFolder dir;
  dir.Write("Orvex.cfg", "[System]\r\nMessageSpeedSetting=9\r\n[Debug]\r\nDebugLog2File=trace.txt\r\n");
  // The first copy runs on the real clock (SDL without a display) so it stays for a while; its
  // log file appears once it holds the folder.
  std::thread first([&] { RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + kOrvex + " --run-for 4 " + dir.native()); });
  for (int i = 0; i < 300 && LogFiles(dir).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(LogFiles(dir).size(), 1u);
  const std::string before = dir.Read("Orvex.cfg");
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 60 " + dir.native(), &out), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(out.rfind("orvex: another copy is playing '", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // A screenshot asked for and not made is a failure.
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 60 --screenshot " + dir.native() + "/shot.png " + dir.native(), &out), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_FALSE(dir.Exists("shot.png"));
  EXPECT_EQ(dir.Read("Orvex.cfg"), before);
  first.join();
  EXPECT_NE(dir.Read("Orvex.cfg"), before);  // the first copy wrote its preferences at the end
}

TEST(Program, InputFilesAreReplayedAndCheckedFirst) {
  TempFolder dir;
  dir.Write("Orvex.cfg", "[System]\r\nSubSystemName=Test\r\n");
  dir.Write("close.txt", "# ends the program after a while\n1500 key return\n+500 close\n");
  dir.Write("bad.txt", "100 click 1 2\n50 close\n");
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 600 --input " + dir.native() + "/close.txt " + dir.native(), &out), 0)
      << out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --input " + dir.native() + "/bad.txt " + dir.native(), &out), 2);
  EXPECT_NE(out.find("bad.txt:2: the time goes back"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --input " + dir.native() + "/none.txt " + dir.native(), &out), 2);
  EXPECT_NE(out.find("cannot read the input file"), std::string::npos) << out;
}

TEST(Program, AScenarioThatCannotStartEndsTheProgramWithStatusOne) {
  TempFolder dir;
  dir.Write("Orvex.cfg", "[Scenario]\r\nDir=scn\r\n");
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 600 --scenario MISSING:L1 " + dir.native(), &out), 1);
  EXPECT_NE(out.find("the scenario 'MISSING' could not be started"), std::string::npos) << out;
}

TEST(Program, AMissingLabelIsToldAndTheStoryStartsAtItsTop) {
  TempFolder dir;
  dir.Write("Orvex.cfg", "[Scenario]\r\nDir=scn\r\n");
  dir.Write("scn/story.txt", "S:\r\nL1:\r\n&FIN\r\n");
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 1 --scenario STORY:nope " + dir.native(), &out), 0);
  EXPECT_EQ(out, "orvex: the scenario 'STORY' has no label 'nope'; it starts at its top\n");
  for (const char* found : {"STORY:l1", "STORY", "STORY:S"}) {
    EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 1 --scenario " + found + " " + dir.native(), &out), 0);
    EXPECT_EQ(out, "") << found;
  }
}

// Plays the demo to its end with the given options and returns its last picture.
CDib PlayDemo(const TempFolder& dir, const std::string& options) {
  dir.CopyDemoGame();
  const std::string shot = dir.native() + "/shot.png";
  std::string out;
  const int status =
      RunCommand(options + " --autoplay --scenario START --screenshot " + shot + " " + dir.native(), &out);
  CDib picture;
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(picture.Load(platform::EnginePath(shot)), 0) << out;
  return picture;
}

int LitPixels(const CDib& picture) {
  int lit = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const std::uint8_t* p = picture.pixels() + picture.PixelOffset(x, y);
      lit += (p[0] | p[1] | p[2]) > 40;
    }
  }
  return lit;
}

TEST(Program, AutoplaysTheDemoToItsEndAndLeavesAScreenshot) {
  TempFolder dir;
  const CDib picture = PlayDemo(dir, kOrvex + " --headless");
  ASSERT_EQ(picture.width(), 640);
  ASSERT_EQ(picture.height(), 480);
  EXPECT_GT(LitPixels(picture), 640 * 480 / 2);
}

// The same story in a real SDL window on an X server ends on the very same picture.
TEST(Program, TheDemoInARealWindowLooksAsHeadless) {
  std::string why;
  if (!orvex_test::StartXServer(&why)) GTEST_SKIP() << why;
  TempFolder headlessDir, windowDir;
  const CDib headless = PlayDemo(headlessDir, kOrvex + " --headless");
  // SDL unloads the system's D-Bus and GL libraries before a sanitizer build's leak check, which
  // then reports their memory without an owner; our own leaks are checked by the headless run.
  // A stuck run is closed after two minutes; its picture then differs and the test fails.
  const CDib window = PlayDemo(windowDir, "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + kOrvex + " --run-for 120");
  ASSERT_EQ(window.width(), 640);
  ASSERT_EQ(window.height(), 480);
  ASSERT_EQ(window.pixelSize(), headless.pixelSize());
  EXPECT_EQ(std::memcmp(window.pixels(), headless.pixels(), headless.pixelSize()), 0);
}

// A game whose story START passes labels named after the game and records its own ending.
void WriteLabelledGame(const TempFolder& dir, const std::string& name, int labels) {
  dir.Write("Orvex.cfg", "[System]\r\nSaveDir=save\r\n[Scenario]\r\nDir=scn\r\n[Debug]\r\nDebugLog2File=trace.txt\r\n");
  dir.Write("save/.keep", "");
  std::string script = "S:\r\n";
  const std::string line = platform::cp932::FromUtf8("「ここは" + name + "」").value();
  for (int i = 0; i < labels; ++i) script += name + std::to_string(i) + ":\r\n#0\r\n" + line + "\r\n\r\n";
  script += "&ENDING(END_" + name + ")\r\n";
  dir.Write("scn/START.txt", script);
}

std::string ReadLog(const TempFolder& dir) {
  const std::vector<std::string> logs = LogFiles(dir);
  return logs.size() == 1 ? dir.Read(logs[0]) : "";
}

TEST(Program, TwoGamesAtOnceEachPlayTheirOwnStory) {
  // Both share the temporary folder, as two games of one player do.
  TempFolder shared;
  // A file of another user under a name a copy of START once had (it cannot be replaced).
  std::filesystem::create_directories(shared.native() + "/~START.tmp");
  std::filesystem::create_directories(shared.native() + "/~orvex_sc.tmp");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TempFolder a, b;
    WriteLabelledGame(a, "GAMEA", 300);
    WriteLabelledGame(b, "GAMEB", 300);
    std::string outA, outB;
    int statusA = -1, statusB = -1;
    const std::string options = "TMPDIR=" + shared.native() + " " + kOrvex + " --headless --autoplay --scenario START ";
    std::thread first([&] { statusA = RunCommand(options + a.native(), &outA); });
    std::thread second([&] { statusB = RunCommand(options + b.native(), &outB); });
    first.join();
    second.join();
    EXPECT_EQ(statusA, 0) << outA;
    EXPECT_EQ(statusB, 0) << outB;
    const std::string logA = ReadLog(a), logB = ReadLog(b);
    EXPECT_NE(logA.find("Label:GAMEA299"), std::string::npos);
    EXPECT_EQ(logA.find("GAMEB"), std::string::npos);
    EXPECT_NE(logB.find("Label:GAMEB299"), std::string::npos);
    EXPECT_EQ(logB.find("GAMEA"), std::string::npos);
    std::string endings;
    EXPECT_EQ(RunCommand(std::string(ORVEX_BINARY_DIR) + "/orvex-odt " + a.native() + "/save/System.ODT", &endings), 0);
    EXPECT_NE(endings.find("\"END_GAMEA\""), std::string::npos) << endings;
    EXPECT_EQ(endings.find("END_GAMEB"), std::string::npos) << endings;
    EXPECT_EQ(RunCommand(std::string(ORVEX_BINARY_DIR) + "/orvex-odt " + b.native() + "/save/System.ODT", &endings), 0);
    EXPECT_NE(endings.find("\"END_GAMEB\""), std::string::npos) << endings;
  }
  // Nothing of either run is left in the shared folder.
  for (const auto& e : std::filesystem::directory_iterator(shared.native())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "~START.tmp" || name == "~orvex_sc.tmp") << name;
  }
}

TEST(Program, LeftoversOfKilledRunsAreRemovedAtStart) {
  TempFolder shared, game;
  WriteLabelledGame(game, "G", 1);
  // A run folder of this user whose run has ended, and replacements a kill cut short.
  const std::string stale = shared.native() + "/orvex-run-" + std::to_string(getuid()) + "-1-dead00";
  std::filesystem::create_directories(stale);
  std::ofstream(stale + "/~START.tmp") << "old";
  game.Write("Orvex.cfg.new", "half");
  game.Write("save/SAVE01.ODT.new", "half");
  game.Write("save/SAVE01.ODT", "kept");
  std::string out;
  EXPECT_EQ(RunCommand("TMPDIR=" + shared.native() + " " + kOrvex + " --headless --autoplay --scenario START " +
                           game.native(), &out), 0) << out;
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(game.Exists("Orvex.cfg.new"));
  EXPECT_FALSE(game.Exists("save/SAVE01.ODT.new"));
  EXPECT_EQ(game.Read("save/SAVE01.ODT"), "kept");
  EXPECT_TRUE(std::filesystem::is_empty(shared.native()));
}

TEST(Program, HeadlessRunsThatCanNeverEndEndWithALineAndStatusOne) {
  TempFolder dir;
  dir.Write("Orvex.cfg", "[Scenario]\r\nDir=scn\r\n");
  const std::string sjis = platform::cp932::FromUtf8("「続く」").value();
  dir.Write("scn/LOOP.txt", "S:\r\n&GOTO(S)\r\n");
  // The second file of the story is damaged: it cannot be opened, and the story stops there.
  dir.Write("scn/START.txt", "S:\r\n#0\r\n" + sjis + "\r\n\r\nLAST:\r\n&GOTOTEXT(NEXT)\r\n");
  dir.Write("scn/NEXT.OLS", "OrvexScenario\x78\x9c garbage");
  dir.Write("clicks.txt", "100 key return\n");
  struct Case {
    std::string options;
    const char* line;
  } cases[] = {
      {"--run-for 3 --scenario LOOP", "orvex: the story read 1000000 steps without any wait after LOOP/S; the run ends"},
      {"--step-bound 500 --scenario LOOP", "orvex: the story read 500 steps without any wait after LOOP/S; the run ends"},
      {"", "orvex: nothing more can happen: the title screen waits for the player; the run ends"},
      {"--autoplay --scenario START", "orvex: nothing more can happen: the story stopped after START/LAST: no scenario file is open; the run ends"},
      {"--input " + dir.native() + "/clicks.txt --scenario START",
       "orvex: nothing more can happen: the story waits for a click after START/S; the run ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string out;
    EXPECT_EQ(RunCommand("timeout 60 " + kOrvex + " --headless " + c.options + " " + dir.native(), &out), 1);
    EXPECT_NE(out.find(std::string(c.line) + "\n"), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --step-bound 0 " + dir.native(), &out), 2);
  EXPECT_NE(out.find("--step-bound needs a number of steps from 1, not '0'"), std::string::npos) << out;
}

TEST(Program, GameFoldersNamedOutsideShiftJisPlayInPlace) {
  for (const char* name : {"\u00e9-\u3042", "\ud55c", "a\u00a5b", "back\\slash"}) {
    SCOPED_TRACE(name);
    TempFolder parent;
    const std::string folder = parent.native() + "/" + name;
    std::filesystem::create_directories(folder + "/scn");
    std::ofstream(folder + "/Orvex.cfg", std::ios::binary)
        << "[System]\r\nSaveDir=save\r\n[Scenario]\r\nDir=scn\r\n[Debug]\r\nDebugLog2File=trace.txt\r\n";
    std::filesystem::create_directories(folder + "/save");
    std::ofstream(folder + "/scn/START.txt", std::ios::binary) << "S:\r\n&ENDING(DONE)\r\n";
    std::string out;
    EXPECT_EQ(RunCommand(kOrvex + " --headless --autoplay --scenario START '" + folder + "'", &out), 0) << out;
    // Everything the run wrote is inside the game folder: its log, the preferences, the endings.
    std::vector<std::string> inParent;
    for (const auto& e : std::filesystem::directory_iterator(parent.native())) inParent.push_back(e.path().filename());
    EXPECT_EQ(inParent, std::vector<std::string>{name});
    std::ifstream cfg(folder + "/Orvex.cfg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Sound]\r\nCDPlay=1"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(folder + "/save/System.ODT"));
    bool log = false;
    for (const auto& e : std::filesystem::directory_iterator(folder)) log = log || e.path().extension() == ".log";
    EXPECT_TRUE(log);
  }
}

TEST(Program, AnOrvexCfgThatCannotBeReadIsLeftAlone) {
  const std::string binary = std::string("[System]\r\nSaveDir=save\0\x01\xff\r\n[Custom]\r\nKeep=1\r\n", 38);
  TempFolder dir;
  dir.Write("Orvex.cfg", binary);
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --debug --run-for 1 " + dir.native(), &out), 0) << out;
  EXPECT_EQ(dir.Read("Orvex.cfg"), binary);
  EXPECT_NE(out.find("Orvex.cfg'は読み込めないため(it holds binary data)、終了時に設定を書き戻しません"), std::string::npos) << out;
  TempFolder folderGame;
  std::filesystem::create_directories(folderGame.native() + "/Orvex.cfg");
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 1 " + folderGame.native(), &out), 0) << out;
  EXPECT_TRUE(std::filesystem::is_directory(folderGame.native() + "/Orvex.cfg"));
  // A missing one is made, as it always was.
  TempFolder fresh;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --run-for 1 " + fresh.native(), &out), 0) << out;
  EXPECT_NE(fresh.Read("Orvex.cfg").find("[Sound]\r\nCDPlay=1"), std::string::npos);
}

TEST(Program, EmptyFoldersAreTheGameFolderAndTheSaveFolderIsMade) {
  // No folder settings at all: scripts and system data in the game folder itself.
  TempFolder plain;
  plain.Write("Orvex.cfg", "[Debug]\r\nDebugLog2File=trace.txt\r\n");
  plain.Write("START.txt", "S:\r\n&ENDING(PLAIN)\r\n");
  std::string out;
  EXPECT_EQ(RunCommand(kOrvex + " --headless --autoplay --scenario START " + plain.native(), &out), 0) << out;
  EXPECT_TRUE(plain.Exists("System.ODT"));
  // A save folder the game names but lacks is made.
  TempFolder named;
  named.Write("Orvex.cfg", "[System]\r\nSaveDir=data\\save\r\n");
  named.Write("START.txt", "S:\r\n&ENDING(NAMED)\r\n");
  EXPECT_EQ(RunCommand(kOrvex + " --headless --autoplay --scenario START " + named.native(), &out), 0) << out;
  EXPECT_TRUE(named.Exists("data/save/System.ODT"));
}

TEST(Program, AReadOnlyGameFolderKeepsItsFilesInTheUsersDataFolder) {
  // A private mount namespace makes the game folder read-only for the one run, as a disc is.
  if (std::system("unshare -m sh -c 'mount --make-rprivate / && true' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  }
  TempFolder game, home;
  game.Write("Orvex.cfg", "[System]\r\nSaveDir=save\r\nMessageSpeedSetting=4\r\n[Debug]\r\nDebugLog2File=trace.txt\r\n");
  game.Write("START.txt", "S:\r\n&ENDING(DISC)\r\n");
  const std::string cfg = game.Read("Orvex.cfg");
  const auto run = [&] {
    std::string out;
    const std::string command = "XDG_DATA_HOME=" + home.native() + " unshare -m sh -c 'mount --make-rprivate / && mount --bind " +
                                game.native() + " " + game.native() + " && mount -o remount,bind,ro " + game.native() + " " +
                                game.native() + " && " + kOrvex + " --headless --autoplay --scenario START " + game.native() + "'";
    EXPECT_EQ(RunCommand(command, &out), 0) << out;
  };
  run();
  EXPECT_EQ(game.Read("Orvex.cfg"), cfg);
  EXPECT_FALSE(game.Exists("save"));
  std::vector<std::filesystem::path> data;
  for (const auto& e : std::filesystem::directory_iterator(home.native() + "/orvex")) data.push_back(e.path());
  ASSERT_EQ(data.size(), 1u);
  const std::string folder = data[0].string();
  EXPECT_TRUE(std::filesystem::exists(folder + "/save/System.ODT"));
  std::ifstream prefs(folder + "/Orvex.cfg", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("[System]\r\nMessageSpeedSetting=4\r\n"), 0u) << text;
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".log") {
      std::ifstream in(e.path(), std::ios::binary);
      log.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  EXPECT_NE(log.find("には書き込めないため、セーブデータ・設定・ログは"), std::string::npos) << log;
  // The player's preferences there count over the game's own at the next start.
  std::ofstream(folder + "/Orvex.cfg", std::ios::binary) << "[System]\r\nMessageSpeedSetting=1\r\n";
  run();
  std::ifstream again(folder + "/Orvex.cfg", std::ios::binary);
  text.assign((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("[System]\r\nMessageSpeedSetting=1\r\n"), 0u) << text;
}

}  // namespace

// Without --scenario the autoplayed game starts at its logo, chooses start on the title and ends
// when its story returns there.
TEST(Program, AutoplayPlaysAWholeGameFromItsLogo) {
  TempFolder dir;
  testing_support::WriteTitleGame(dir);
  std::string out;
  ASSERT_EQ(RunCommand(kOrvex + " --headless --autoplay " + dir.native(), &out), 0) << out;
  ASSERT_EQ(LogFiles(dir).size(), 1u);
  const std::string log = dir.Read(LogFiles(dir)[0]);
  const std::size_t logo = log.find("LoadPNG後２"), title = log.find("game_title_2.ogf"), end = log.find("Label:PAGE2");
  ASSERT_NE(end, std::string::npos) << log;
  EXPECT_LT(logo, title);
  EXPECT_LT(title, end);
}

// The demo's opening movie in a real SDL window, with its sound on SDL's disk audio driver: the
// screenshot taken while it plays shows its sunrise, and the tone was played.
TEST(Program, TheDemosOpeningMoviePlaysInARealWindowWithItsSound) {
  std::string why;
  if (!orvex_test::StartXServer(&why)) GTEST_SKIP() << why;
  TempFolder dir;
  dir.CopyDemoGame();
  const std::string shot = dir.native() + "/shot.png", sound = dir.native() + "/sound.raw";
  std::string out;
  // The logo takes 4.5 s of the program's clock: 6.5 s fall two seconds into the four of the movie.
  ASSERT_EQ(RunCommand("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + sound + " " + kOrvex +
                           " --run-for 6.5 --screenshot " + shot + " " + dir.native(),
                       &out),
            0)
      << out;
  CDib picture;
  ASSERT_EQ(picture.Load(platform::EnginePath(shot)), 0);
  const auto at = [&](int x, int y) { return picture.pixels() + picture.PixelOffset(x, y); };
  // Sky above (bluer at the top, orange at the horizon), sea below: the movie, not a screen.
  EXPECT_GT(at(320, 10)[0], at(320, 10)[2]);
  EXPECT_GT(at(20, 290)[2], at(20, 290)[0] + 60);
  EXPECT_GT(at(20, 440)[0], at(20, 440)[2] + 40);
  std::ifstream in(sound, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int loudest = 0;
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
    loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | raw[i + 1] << 8)));
  EXPECT_GT(raw.size(), 44100u * 4) << "a second and more of sound";
  EXPECT_GT(loudest, 5000) << "the movie's tone was heard";
}

// In a real SDL window the game goes from its logo to the title, a click on start reaches the
// story, and the second right click opens the game menu over it.
TEST(Program, ARealWindowGoesFromTheLogoThroughTheTitleIntoTheStoryAndItsMenu) {
  std::string why;
  if (!orvex_test::StartXServer(&why)) GTEST_SKIP() << why;
  TempFolder dir;
  testing_support::WriteTitleGame(dir);
  // The logo takes 4.5 s of the program's clock; the title waits for the click at 9 s.
  dir.Write("input.txt", "9000 click 190 215\n13000 rclick 600 20\n+500 rclick 600 20\n");
  const std::string shot = dir.native() + "/shot.png";
  const std::string log = RunInAWindow(dir, 15);
  for (const char* line : {"LoadPNG後２", "game_title_2.ogf", "Label:S"}) EXPECT_NE(log.find(line), std::string::npos) << line << log;
  CDib picture;
  ASSERT_EQ(picture.Load(platform::EnginePath(shot)), 0);
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = picture.pixels() + picture.PixelOffset(x, y);
    return testing_support::Colour{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(10, 10), testing_support::kSceneColour);  // the story's scene around the menu
  EXPECT_EQ(at(300, 420), (testing_support::Colour{25, 50, 10}));  // the menu's dimmed panel
}

namespace {

// The title game with the album's pictures and a story that shows Aoi's event pictures AMRI1 and
// AMRI2 (each its own colour, AMRI1 blue and AMRI2 red) and ends after a click.
void WriteAlbumGame(const TempFolder& dir) {
  testing_support::WriteTitleGame(dir);
  testing_support::WriteAlbumPictures(dir);
  testing_support::WritePicture(dir, "graphics/AMRI1.ogf", testing_support::SolidPicture(640, 480, {240, 120, 0}));
  testing_support::WritePicture(dir, "graphics/AMRI2.ogf", testing_support::SolidPicture(640, 480, {0, 0, 240}));
  // The story's last text waits for its click only because a line follows the empty one: at the
  // end of the file the reader returns to the title without a page break.
  dir.Write("scn/STORY.txt", platform::cp932::FromUtf8("S:\r\n&CG(AMRI1)\r\n&CG(AMRI2)\r\n見たことのある絵です。\r\n\r\n"
                                                       "; the click above ends the story\r\n")
                                 .value());
}

std::string SeenPictures(const TempFolder& dir) {
  std::string dump;
  EXPECT_EQ(RunCommand(std::string(ORVEX_BINARY_DIR) + "/orvex-odt " + dir.native() + "/System.ODT", &dump), 0) << dump;
  return dump.substr(dump.find("seen pictures:"));
}

testing_support::Colour PixelOf(const CDib& picture, int x, int y) {
  const std::uint8_t* p = picture.pixels() + picture.PixelOffset(x, y);
  return {p[0], p[1], p[2]};
}

}  // namespace

// A seen picture whose file has gone: its page logs the file, leaves the cell empty and drops the
// name, and the system data written at the end no longer holds it.
TEST(Program, APictureWhoseFileHasGoneLeavesTheSystemDataAtTheNextSave) {
  TempFolder dir;
  WriteAlbumGame(dir);
  std::string out;
  ASSERT_EQ(RunCommand(kOrvex + " --headless --autoplay " + dir.native(), &out), 0) << out;
  EXPECT_EQ(SeenPictures(dir), "seen pictures: 2\n  \"AMRI1\"\n  \"AMRI2\"\n");
  std::filesystem::remove(dir.native() + "/graphics/AMRI2.ogf");
  for (const std::string& log : LogFiles(dir)) std::filesystem::remove(dir.native() + "/" + log);
  // The title waits from 4.5 s on: album, CG room, Aoi's page, and the run ends on it.
  dir.Write("input.txt", "7000 click 190 370\n+1500 click 115 155\n+1500 click 10 350\n");
  const std::string shot = dir.native() + "/shot.png";
  ASSERT_EQ(RunCommand(kOrvex + " --headless --run-for 12 --input " + dir.native() + "/input.txt --screenshot " + shot +
                           " " + dir.native(),
                       &out),
            0)
      << out;
  ASSERT_EQ(LogFiles(dir).size(), 1u);
  const std::string log = dir.Read(LogFiles(dir)[0]);
  EXPECT_NE(log.find("AMRI2のロードに失敗しました。"), std::string::npos) << log;
  CDib page;
  ASSERT_EQ(page.Load(platform::EnginePath(shot)), 0);
  EXPECT_EQ(PixelOf(page, 12, 77), (testing_support::Colour{240, 120, 0}));  // AMRI1's thumbnail
  EXPECT_EQ(PixelOf(page, 172, 77), testing_support::kAlbumPageColour);    // the empty cell
  EXPECT_EQ(SeenPictures(dir), "seen pictures: 1\n  \"AMRI1\"\n");
}

// In a real SDL window the story shows Aoi's pictures and ends at its click; the album's CG room
// then lists them under her, the first thumbnail opens full size, a click leads back to the page
// and the right click home. F12 keeps the full view and the page on the way.
TEST(Program, ARealWindowWalksFromTheTitleThroughTheCgRoomToAPictureAndBack) {
  std::string why;
  if (!orvex_test::StartXServer(&why)) GTEST_SKIP() << why;
  TempFolder dir, home;
  WriteAlbumGame(dir);
  // The logo takes 4.5 s: start at 7 s; the story's text waits from about 12 s and its click at
  // 15 s ends it; then album, CG room, Aoi, her first thumbnail, back to the page and home.
  dir.Write("input.txt",
            "7000 click 190 215\n15000 click 320 240\n17000 click 190 370\n+2000 click 115 155\n+2000 click 10 350\n"
            "+2500 click 50 100\n+1500 key f12\n+500 click 320 240\n+1500 key f12\n+500 rclick 320 240\n");
  const std::string shot = dir.native() + "/shot.png";
  const std::string log = RunInAWindow(dir, 31, "XDG_DATA_HOME=" + home.native() + " ");
  for (const char* line : {"ファイルの実行を最後まで行ったのでタイトルに戻ります。", "cgroom_base.ogf", "cgbanner_amri.ogf",
                           "ふぇ～ずチェンジ:SP_PHASE_ALBUM_CGMODE_LIST"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  EXPECT_EQ(log.find("のロードに失敗しました"), std::string::npos) << log;
  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::directory_iterator(home.native() + "/orvex/screenshots")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 2u) << log;
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
  });
  CDib full, page, title;
  ASSERT_EQ(full.Load(platform::EnginePath(kept[0].string())), 0);
  ASSERT_EQ(page.Load(platform::EnginePath(kept[1].string())), 0);
  ASSERT_EQ(title.Load(platform::EnginePath(shot)), 0);
  EXPECT_EQ(PixelOf(full, 320, 240), (testing_support::Colour{240, 120, 0}));  // AMRI1 over the whole window
  EXPECT_EQ(PixelOf(page, 12, 77), (testing_support::Colour{240, 120, 0}));    // the page: AMRI1, AMRI2
  EXPECT_EQ(PixelOf(page, 172, 77), (testing_support::Colour{0, 0, 240}));
  EXPECT_EQ(PixelOf(page, 332, 77), testing_support::kAlbumPageColour);
  EXPECT_EQ(PixelOf(title, 10, 10), testing_support::kTitleColour);  // home on the title
}

// The demo played to its end fills the seen list; its album then finds every picture it names:
// Aoi's page shows her pictures with the shared festival night, Ren's the same night with his
// own, and the music room its pieces.
TEST(Program, TheDemosAlbumShowsThePicturesItsStoryShowed) {
  TempFolder dir;
  PlayDemo(dir, kOrvex + " --headless");
  for (const std::string& log : LogFiles(dir, "orvex")) std::filesystem::remove(dir.native() + "/" + log);
  // The title waits after the logo and the opening movie: album, CG room, Aoi, her first
  // picture, back to her page, home; album, CG room, Ren; home; album, music room, a piece
  // picked twice, home.
  dir.Write("input.txt",
            "12000 click 200 375\n+1500 click 200 170\n+1500 move 30 360\n+500 click 30 360\n+3000 click 50 100\n"
            "+1500 click 320 240\n+1500 rclick 320 240\n+1500 click 200 375\n+1500 click 200 170\n+1500 click 130 360\n"
            "+3000 rclick 320 240\n+1500 click 200 375\n+1500 click 200 240\n+1500 click 60 155\n+300 click 60 155\n"
            "+1000 rclick 320 240\n");
  std::string out;
  ASSERT_EQ(RunCommand(kOrvex + " --headless --run-for 40 --input " + dir.native() + "/input.txt " + dir.native(), &out), 0)
      << out;
  ASSERT_EQ(LogFiles(dir, "orvex").size(), 1u);
  const std::string log = dir.Read(LogFiles(dir, "orvex")[0]);
  for (const char* complaint : {"見つかりませんでした", "読み込みに失敗", "ロードに失敗"}) {
    EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;
  }
  // The pages' thumbnails are loaded in the order of the seen list.
  const auto loads = [&](const std::string& banner) {
    std::vector<std::string> pictures;
    const std::size_t from = log.find(banner);
    EXPECT_NE(from, std::string::npos) << banner << log;
    for (std::size_t at = log.find("event\\", from); at != std::string::npos && at < log.find("title\\", from);
         at = log.find("event\\", at + 1)) {
      pictures.push_back(log.substr(at + 6, log.find('.', at) - at - 6));
    }
    return pictures;
  };
  EXPECT_EQ(loads("cgbanner_amri.ogf"), (std::vector<std::string>{"AMRI01_A", "AMRI01_B", "F4", "F8"}));
  EXPECT_EQ(loads("cgbanner_brel.ogf"), (std::vector<std::string>{"F4", "F8", "BREL01"}));
  EXPECT_NE(log.find("musicroom_base.ogf"), std::string::npos) << log;
}

TEST(Program, TheReadRecordOutlivesTheRunAndADamagedOneIsRebuilt) {
  TempFolder game, home;
  game.Write("scn/story.txt", platform::cp932::FromUtf8("一\r\n\r\n二\r\n\r\n三\r\n\r\n&JUMP(はい,A,いいえ,B)\r\nA:\r\n四\r\n").value());
  game.Write("first.txt", "500 click 320 400\n");
  game.Write("skip.txt", "100 key f3\n");
  // Each run logs into a file of its own.
  const auto run = [&](const std::string& name, const std::string& input) {
    game.Write("Orvex.cfg", "[Scenario]\r\nDir=scn\r\n[Debug]\r\nDebugLog2File=" + name + ".txt\r\n");
    std::string out;
    EXPECT_EQ(RunCommand("XDG_DATA_HOME=" + home.native() + " " + kOrvex + " --headless --run-for 3 --scenario STORY " +
                             (input.empty() ? "" : "--input " + game.native() + "/" + input + " ") + game.native(),
                         &out),
              0)
        << out;
    for (const auto& e : std::filesystem::directory_iterator(game.native())) {
      if (e.path().filename().string().rfind(name, 0) == 0 && e.path().extension() == ".log") {
        return game.Read(e.path().filename().string());
      }
    }
    return std::string();
  };
  const auto record = [&] {
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.native())) {
      if (e.path().filename() == "read.dat") return e.path();
    }
    return std::filesystem::path();
  };
  const std::size_t header = 8 + 4, crc = 4;

  run("first", "first.txt");
  ASSERT_FALSE(record().empty());
  EXPECT_EQ(std::filesystem::file_size(record()), header + 2 * 8 + crc);

  const std::string skipped = run("second", "skip.txt");
  EXPECT_NE(skipped.find("skip mode: on (read text)"), std::string::npos) << skipped;
  EXPECT_NE(skipped.find("skip mode: off (unread text)"), std::string::npos) << skipped;
  EXPECT_EQ(std::filesystem::file_size(record()), header + 3 * 8 + crc);

  std::ofstream(record(), std::ios::binary) << "not a record";
  const std::string rebuilt = run("third", "");
  EXPECT_NE(rebuilt.find("read record: "), std::string::npos) << rebuilt;
  EXPECT_NE(rebuilt.find("it is started anew"), std::string::npos) << rebuilt;
  EXPECT_EQ(std::filesystem::file_size(record()), header + 1 * 8 + crc);
}

// In a real SDL window the title leads to the another stories: the second heroine's stand
// picture on hover, her list of six stories, its second page, and the story chosen there starts.
TEST(Program, ARealWindowWalksFromTheTitleThroughTheAnotherStoriesIntoOne) {
  std::string why;
  if (!orvex_test::StartXServer(&why)) GTEST_SKIP() << why;
  TempFolder dir;
  testing_support::WriteTitleGame(dir, "[AnotherStory]\r\nDir=another\r\n");
  testing_support::WriteAnotherStoryPictures(dir);
  for (int i = 1; i <= 6; ++i) {
    testing_support::WriteAnotherStory(dir, {"story" + std::to_string(i), 2, i, "T" + std::to_string(i), "M", 10 * i,
                                             "おはなしです。"});
  }
  // The story chosen shows a background from its own folder.
  dir.Write("another/story6/scn/START.txt",
            platform::cp932::FromUtf8("S:\r\n&CG_BG(NIGHT)\r\nおはなしです。\r\n\r\n; the end\r\n").value());
  testing_support::WritePicture(dir, "another/story6/g/NIGHT.ogf", testing_support::SolidPicture(640, 480, {90, 20, 20}));
  // The title at 9 s; the choice, a hover, the heroine, the next page, the first row.
  dir.Write("input.txt", "9000 click 190 315\n+1500 move 185 135\n+500 click 185 135\n+1500 click 510 440\n"
                         "+1500 click 600 120\n");
  const std::string shot = dir.native() + "/shot.png";
  const std::string log = RunInAWindow(dir, 17);
  for (const char* line : {"anotherstory_base.ogf", "stand_brel.ogf", "anotherstory_list.ogf", "horrer.ogf",
                           "File='another\\story6\\scn\\START.txt'", "another\\story6\\g\\NIGHT"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  EXPECT_EQ(log.find("のロードに失敗しました"), std::string::npos) << log;
  CDib picture;
  ASSERT_EQ(picture.Load(platform::EnginePath(shot)), 0);
  EXPECT_EQ(PixelOf(picture, 10, 10), (testing_support::Colour{90, 20, 20}));  // the story's scene
}

// The demo's another stories: six under the original button, so the list has a second page,
// whose one row starts the sports-day story with its own pictures; nothing any screen names is
// missing.
TEST(Program, TheDemosAnotherStoryListHasTwoPagesAndItsLastStoryPlays) {
  TempFolder dir;
  dir.CopyDemoGame();
  // The title waits after the logo and the opening movie: another stories, original, the next
  // page, its first row.
  dir.Write("input.txt", "12000 click 200 320\n+1500 click 200 295\n+1500 click 530 450\n+1500 click 320 130\n");
  std::string out;
  ASSERT_EQ(RunCommand(kOrvex + " --headless --run-for 22 --input " + dir.native() + "/input.txt " + dir.native(), &out), 0)
      << out;
  ASSERT_EQ(LogFiles(dir, "orvex").size(), 1u);
  const std::string log = dir.Read(LogFiles(dir, "orvex")[0]);
  for (const char* complaint : {"見つかりませんでした", "読み込みに失敗", "ロードに失敗", "オープンに失敗"}) {
    EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;
  }
  const std::size_t list = log.find("anotherstory_list.ogf"), second = log.find("anotherstory_list.ogf", list + 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.find("spokon.ogf", second), std::string::npos) << log;
  EXPECT_NE(log.find("another\\taiikusai\\scenario\\MACRO.OLS", second), std::string::npos) << log;
  EXPECT_NE(log.find("~TAIIKUSAI.tmp", second), std::string::npos) << log;
  EXPECT_NE(log.find("Label:S", second), std::string::npos) << log;
}
