// Saving and loading through the system screens of the whole program on virtual time: a save into
// slot 3 from the game menu, back to the title, continue, and the story resumes at the saved
// label with its parameters; a save that cannot be written and a damaged save on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/engineapp.h"
#include "common/log.h"
#include "display/dib.h"
#include "display/imagefiles.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "support/appgame.h"

namespace {

std::string Sjis(std::string_view utf8) { return platform::cp932::FromUtf8(utf8).value(); }

CDib Solid(int width, int height, std::uint8_t value) {
  CDib d;
  d.Create(width, height, 24);
  std::fill(d.pixels(), d.pixels() + d.pixelSize(), value);
  return d;
}

class SaveLoadFlow : public ::testing::Test {
 protected:
  SaveLoadFlow() {
    CLogPane::Instance().SetEcho(false);
    const std::string root = game.folder.engine();
    game.folder.Write("Orvex.cfg", "[System]\r\nSubSystemName=Flow\r\nSaveDir=" + root + "save\r\n" +
                                       "[Scenario]\r\nInitialFile=START\r\nDir=" + root + "scn\r\n" +
                                       "[Graphics]\r\nDir=graphics\r\n[Directory]\r\nTmp=" + root + "tmp\r\n" +
                                       "[Debug]\r\nDebugMode=1\r\nDebugLog2File=run.log\r\n");
    game.folder.Write("tmp/.keep", "");
    game.folder.Write("scn/START.txt", Sjis("S:\n&PARAMATER(LOVE=7)\nはじまり。\n\nMIDDLE:\n&PARAMATER(LOVE+1)\n"
                                            "まんなか。\n\nつづき。\n\nまだつづく。\n\nおわり。\n\n"));
    for (const char* item : {"start", "continue", "another", "album", "end"}) {
      Picture(std::string("graphics/other/title/") + item + "_s.ogf", Solid(120, 30, 60));
      Picture(std::string("graphics/other/title/") + item + "_l.ogf", Solid(120, 30, 200));
    }
    Picture("graphics/other/title/game_title_2.ogf", Solid(640, 480, 90));
    Picture("graphics/other/continue_back.ogf", Solid(640, 480, 120));
    for (const char* stem : {"ari", "nashi", "1", "2", "3", "4", "5"}) {
      Picture(std::string("graphics/other/") + stem + "_off.ogf", Solid(40, 30, 30));
      Picture(std::string("graphics/other/") + stem + "_on.ogf", Solid(40, 30, 220));
    }
  }
  ~SaveLoadFlow() override {
    if (HasFailure()) {
      for (const auto& e : std::filesystem::directory_iterator(game.folder.native())) {
        if (e.path().extension() == ".log") std::printf("%s\n", game.folder.Read(e.path().filename().string()).c_str());
      }
    }
    game.app.reset();
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }
  void SetUp() override {
    ASSERT_TRUE(game.app->InitInstance());
    ASSERT_TRUE(Run([&] { return sp().phase() == SP_PHASE_TITLE; }));
  }

  void Picture(const std::string& relative, const CDib& picture) {
    game.folder.Write(relative, "");
    ASSERT_EQ(WritePictureFile(picture, platform::EnginePath(game.folder.native() + "/" + relative), PictureFileFormat::Ogf), 0);
  }
  CScenarioProcessor& sp() { return *game.app->processor(); }
  CVideoController& vc() { return *game.app->display(); }
  platform::MessageQueue& queue() { return game.backend.queue(); }
  bool Run(const std::function<bool()>& done) { return queue().RunUntil(done, 60'000'000); }
  void Post(std::uint32_t msg, int x, int y, platform::WPARAM wParam = 0) {
    queue().Post(&vc(), msg, wParam, platform::MakeLParam(x, y));
    queue().PumpPending();
  }
  void Click(int x, int y) {
    Post(platform::WM_MOUSEMOVE, x, y);
    Post(platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    Post(platform::WM_LBUTTONUP, x, y);
  }
  void RightClick() { Post(platform::WM_RBUTTONUP, 320, 240); }
  // Waits until the story waits for a click at the end of a text.
  bool StoryWaits() { return Run([&] { return vc().GetVCPhase() == VC_PHASE_WAIT_CLICK; }); }
  // Where row i of the save/load screen lies, and the confirmation's "はい".
  int RowY(int slot) const { return 90 + (slot - 1) * (game.app->display()->lineHeight() * 5 / 4) + 5; }
  void Yes() { Click(240 - 2 * vc().averageCharWidth() + 3, 295); }
  // From a click wait in the story: the game menu, its save item, the row of slot n.
  void OpenSaveRow(int slot) {
    RightClick();
    RightClick();
    ASSERT_EQ(vc().GetVCPhase(), VC_PHASE_MENU);
    Click(105, 105);
    Click(100, RowY(slot));
  }
  // The white text of the confirmation's message row, as one line of the display font.
  bool MessageIs(const std::string& message) {
    CDib expected = vc().screen();
    const int y = 180, left = 320 - vc().TextWidth(message) / 2;
    for (int row = y; row < y + vc().lineHeight(); ++row) {
      for (int x = 0; x < 640; ++x) {
        const std::uint8_t* p = vc().Picture(CVideoController::SLOT_WORK1).pixels() +
                                vc().Picture(CVideoController::SLOT_WORK1).PixelOffset(x, row);
        std::uint8_t* e = expected.pixels() + expected.PixelOffset(x, row);
        for (int c = 0; c < 3; ++c) e[c] = static_cast<std::uint8_t>(p[c] >> 2);
      }
    }
    vc().DrawText(expected, left, y, message, platform::Rgb(255, 255, 255));
    return std::equal(expected.pixels(), expected.pixels() + expected.pixelSize(), vc().screen().pixels());
  }
  const auto& Boxes() { return game.backend.recordedBoxes().shown(); }

  testing_support::AppGame game;
};

TEST_F(SaveLoadFlow, SaveIntoSlotThreeBackToTheTitleContinueAndResume) {
  Click(186, 213);  // start
  ASSERT_TRUE(StoryWaits());
  Click(320, 240);  // past the first text and label MIDDLE
  ASSERT_TRUE(StoryWaits());
  EXPECT_EQ(sp().params().GetParam("LOVE"), 8);
  const CDib story = vc().screen();

  OpenSaveRow(3);
  EXPECT_TRUE(MessageIs(Sjis("データを 3番のファイルに保存します。")));
  Yes();
  queue().PumpPending();
  ASSERT_TRUE(game.folder.Exists("save/Save03.ODT"));
  // The menu has closed: the story screen is back as it was, and the story goes on waiting.
  EXPECT_EQ(vc().GetVCPhase(), VC_PHASE_WAIT_CLICK);
  EXPECT_TRUE(std::equal(story.pixels(), story.pixels() + story.pixelSize(), vc().screen().pixels()));
  // Saving into it again asks to overwrite; "いいえ" returns to the save screen.
  OpenSaveRow(3);
  EXPECT_TRUE(MessageIs(Sjis("データを 3番のファイルに上書き保存します。")));
  Click(400 - 3 * vc().averageCharWidth() + 3, 295);
  EXPECT_EQ(vc().GetVCPhase(), VC_PHASE_MENU);

  RightClick();  // closes the save screen and the menu
  RightClick();
  RightClick();
  Click(105, 165);  // back to the title
  ASSERT_TRUE(Run([&] { return sp().phase() == SP_PHASE_TITLE; }));
  sp().params().SetParam("STRAY", 9);  // left by the game that ended

  Click(186, 261);  // continue
  ASSERT_TRUE(Run([&] { return sp().phase() == SP_PHASE_LOAD; }));
  Click(100, RowY(5));  // an empty slot does nothing
  queue().PumpPending();
  EXPECT_EQ(sp().phase(), SP_PHASE_LOAD);
  Click(100, RowY(3));
  ASSERT_TRUE(Run([&] { return sp().phase() == SP_PHASE_SCENARIO; }));
  ASSERT_TRUE(StoryWaits());
  // The saved history (S, MIDDLE) and MIDDLE passed again where the story resumed.
  const std::vector<std::string>& labels = sp().passedLabels().names();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].substr(labels[0].find('/')), "/S");
  EXPECT_EQ(labels[1], labels[2]);
  EXPECT_EQ(labels[2].substr(labels[2].find('/')), "/MIDDLE");
  // The saved LOVE (7 at the label) and the script after the label (+1); nothing stray.
  EXPECT_EQ(sp().params().GetParam("LOVE"), 8);
  EXPECT_EQ(sp().params().params().size(), 1u);
  EXPECT_EQ(vc().remainingText(), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveLoadFlow, AnUnwritableSaveKeepsTheOldFileAndTheGameRunning) {
  Click(186, 213);
  ASSERT_TRUE(StoryWaits());
  OpenSaveRow(3);
  Yes();
  queue().PumpPending();
  const std::string saved = game.folder.Read("save/Save03.ODT");
  ASSERT_FALSE(saved.empty());
  // The new file cannot be made beside the old one.
  game.folder.Write("save/Save03.ODT.new/.keep", "");
  Click(320, 240);
  ASSERT_TRUE(StoryWaits());
  OpenSaveRow(3);
  Yes();
  queue().PumpPending();
  EXPECT_EQ(game.folder.Read("save/Save03.ODT"), saved);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, Sjis("セーブデータ 'Save03.ODT' を書き込めませんでした。以前のセーブデータはそのまま残っています。"));
  // The story goes on.
  EXPECT_EQ(vc().GetVCPhase(), VC_PHASE_WAIT_CLICK);
  Click(320, 240);
  ASSERT_TRUE(StoryWaits());
  EXPECT_EQ(sp().phase(), SP_PHASE_SCENARIO);
}

TEST_F(SaveLoadFlow, ADamagedSaveSaysSoAndLeavesTheLoadScreenUsable) {
  Click(186, 213);
  ASSERT_TRUE(StoryWaits());
  OpenSaveRow(2);
  Yes();
  queue().PumpPending();
  std::string damaged = game.folder.Read("save/Save02.ODT");
  ASSERT_GT(damaged.size(), 40u);
  damaged.resize(damaged.size() - 1);  // the data part no longer has its length
  game.folder.Write("save/Save02.ODT", damaged);
  OpenSaveRow(4);
  Yes();
  queue().PumpPending();
  sp().params().SetParam("LOVE", 100);  // the running game, which a refused load keeps

  RightClick();
  RightClick();
  Click(105, 135);  // load from the game menu
  Click(100, RowY(2));
  queue().PumpPending();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, Sjis("セーブデータ異常"));
  EXPECT_EQ(sp().params().GetParam("LOVE"), 100);
  EXPECT_EQ(sp().phase(), SP_PHASE_SCENARIO);
  // The rows are still there: slot 4 loads.
  Click(100, RowY(4));
  ASSERT_TRUE(StoryWaits());
  EXPECT_EQ(sp().params().GetParam("LOVE"), 7);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SaveLoadFlow, PreferencesActAtOnceAndReachOrvexCfgAtTheEnd) {
  Click(186, 213);
  ASSERT_TRUE(StoryWaits());
  RightClick();
  RightClick();
  Click(105, 225);  // preferences
  Click(405, 155);  // CD off
  Click(305, 235);  // WAVE on
  Click(405, 235);  // WAVE off
  Click(305, 275);  // message speed 1
  const Settings& settings = game.app->settings();
  const PlayerPreferences& player = settings.player;
  EXPECT_EQ(std::make_tuple(player.CDPlay, player.MIDIPlay, player.WAVEPlay, player.MessageSpeedSetting), std::make_tuple(0, 1, 0, 1));
  RightClick();  // back to the story, which takes the new speed at its next text
  ASSERT_EQ(vc().GetVCPhase(), VC_PHASE_WAIT_CLICK);
  Click(320, 240);
  ASSERT_EQ(vc().GetVCPhase(), VC_PHASE_TEXT);
  EXPECT_EQ(vc().textTimerPeriod(), static_cast<std::uint32_t>(4 * settings.author.BaseMsgSpeed));
  ASSERT_TRUE(StoryWaits());

  RightClick();
  RightClick();
  Click(105, 275);  // end the game
  ASSERT_TRUE(Run([&] { return queue().QuitPosted(); }));
  game.app->ExitInstance();
  const std::string cfg = game.folder.Read("Orvex.cfg");
  for (const char* line : {"MessageSpeedSetting=1\r\n", "CDPlay=0\r\n", "MIDIPlay=1\r\n", "WAVEPlay=0\r\n"}) {
    EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
  }
}

}  // namespace
