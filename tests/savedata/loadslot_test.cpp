// Loading a slot from the load screens: resuming at the last label, and every refusal the
// player is told about, which leaves the running game as it was.
#include "savedatatest.h"

namespace savedata_test {
namespace {

class LoadSlotTest : public SaveDataTest {
 protected:
  // Saves the story with `labels` into slot n, as a new game that passed no label yet would,
  // and lists the slots.
  void SaveSlot(int n, std::vector<std::string> labels) {
    host.tempFiles.DeleteTempFiles();
    FillStory();
    host.passedLabels = std::move(labels);
    ASSERT_EQ(data.SaveSlot(n), 0);
    data.BuildSlotList();
    host.calls.clear();
  }
  // The running game, which a refused load must leave alone.
  void PlayOn() {
    host.passedLabels = {"RUNNING.OLS/NOW"};
    host.params.SetParam("RUNNING", 1);
  }
  void ExpectStillPlaying() {
    EXPECT_EQ(host.passedLabels, std::vector<std::string>{"RUNNING.OLS/NOW"});
    EXPECT_EQ(host.params.GetParam("RUNNING"), 1);
    EXPECT_EQ(host.scene.rebuilds, 0);
    EXPECT_TRUE(host.music.played.empty());
  }
  std::string OnlyBox() {
    EXPECT_EQ(boxes().size(), 1u);
    return boxes().empty() ? "" : boxes().back().text;
  }
};

TEST_F(LoadSlotTest, ResumesAtTheLastLabelPassed) {
  SaveSlot(2, {"START.OLS/S", "DAY2.OLS/MORNING/EXTRA"});
  EXPECT_TRUE(data.LoadSlot(2));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ClearButtons", "ResetStory", "SetReloadMacros",
                                                   "OpenScenario(DAY2.OLS|MORNING/EXTRA)"}));
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(data.slots().empty());  // emptied with the story
}

TEST_F(LoadSlotTest, HistoryWithoutSlashOrEmptyIsADamagedSave) {
  for (const auto& labels : {std::vector<std::string>{"START.OLS/S", "NOSLASH"}, std::vector<std::string>{}}) {
    SaveSlot(1, labels);
    PlayOn();
    EXPECT_FALSE(data.LoadSlot(1));
    EXPECT_EQ(boxes().back().text, Sjis("セーブデータ異常"));
    EXPECT_EQ(boxes().back().type, platform::MB_OK | platform::MB_ICONWARNING);
    EXPECT_TRUE(host.calls.empty());
    ExpectStillPlaying();
  }
}

TEST_F(LoadSlotTest, EmptySlotsAndSlotElevenAreIgnored) {
  SaveSlot(10, {"A/B"});
  EXPECT_FALSE(data.LoadSlot(4));
  EXPECT_FALSE(data.LoadSlot(11));
  EXPECT_FALSE(data.LoadSlot(0));
  EXPECT_EQ(data.SaveSlot(11), -2);
  EXPECT_FALSE(game.folder.Exists("save/Save11.ODT"));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(data.LoadSlot(10));
}

TEST_F(LoadSlotTest, MalformedArchiveFailsWithoutResuming) {
  SetCompression(0);
  SaveSlot(3, {"A.OLS/B"});
  std::string file = game.folder.Read("save/Save03.ODT");
  file[kSlotDataOffset + 7] = '\x7F';  // the label count now claims far more than there is
  game.folder.Write("save/Save03.ODT", file);
  EnableLog();
  PlayOn();
  EXPECT_FALSE(data.LoadSlot(3));
  EXPECT_EQ(OnlyBox(), Sjis("セーブデータ異常"));
  EXPECT_TRUE(host.calls.empty());
  ExpectStillPlaying();
  EXPECT_TRUE(data.slots().at(2).IsOccupied());  // still listed for the next pick
  EXPECT_EQ(LogText(),
            "セーブデータ'SAVE03.ODT'の読み込みに失敗しました(ErrCode=-6): count at offset 7 of 127 items runs "
            "past the end (" + std::to_string(file.size() - kSlotDataOffset - 9) + " bytes remain)\r\n");
}

TEST_F(LoadSlotTest, PathsOutsideTheGameAreRefused) {
  const std::string root = game.folder.engine();
  struct Case {
    std::string setting;  // AnotherScenarioDir
    std::string label;
    bool refused;
  } cases[] = {
      {root + "another\\story1\\scn\\", "START.OLS/S", false},
      {"another\\story1\\scn\\", "scn\\START.OLS/S", false},
      {"", Sjis("表..\\START.OLS/S"), false},  // 0x5C inside a double-byte character
      {"\\etc\\", "START.OLS/S", true},
      {root + "another\\..\\..\\", "START.OLS/S", true},
      {"C:\\Windows\\", "START.OLS/S", true},
      {"", "..\\..\\START.OLS/S", true},
      {"", "\\tmp\\START.OLS/S", true},
      {"", "scn\\..\\..\\START.OLS/S", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + " " + c.label);
    game.settings.another.AnotherScenarioDir = c.setting;
    SaveSlot(5, {c.label});
    const std::size_t before = boxes().size();
    EXPECT_EQ(data.LoadSlot(5), !c.refused);
    EXPECT_EQ(boxes().size(), before + (c.refused ? 1 : 0));
    if (c.refused) {
      EXPECT_NE(boxes().back().text.find(Sjis("はゲームの外の場所")), std::string::npos);
      EXPECT_EQ(host.scene.rebuilds, 0);
    }
    host.scene.rebuilds = 0;
  }
}

}  // namespace
}  // namespace savedata_test
