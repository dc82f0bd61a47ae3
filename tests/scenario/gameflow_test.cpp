// The game-flow handler: every row of the request table for the story, logo, title and load phases.
#include <gtest/gtest.h>

#include "app/processorstoryhost.h"
#include "processortest.h"
#include "savedata/scenerecord.h"
#include "scenario/gameflowhandler.h"
#include "scenario/readrecord.h"
#include "scenario/screenoperations.h"
#include "support/titlegame.h"

namespace scenario_test {
namespace {

using Calls = std::vector<std::string>;

// Writes into the same log as the display, music and user data doubles, so a test can check the
// order of calls across all of them.
class RecordingScreens final : public CScreenOperations {
 public:
  explicit RecordingScreens(CallLog& log) : log_(log) {}
  void ClearButtons() override { log_.Add("ClearButtons"); }
  void CaptureWindow() override { log_.Add("CaptureWindow"); }
  int SelectRadio(int id) override {
    log_.Add("SelectRadio(" + std::to_string(id) + ")");
    return 0;
  }
  void BlackNextScreen() override { log_.Add("BlackNextScreen"); }
  void WipeToBlack() override { log_.Add("WipeToBlack"); }
  void CloseSaveScreen() override { log_.Add("CloseSaveScreen"); }

 private:
  CallLog& log_;
};

class NoScene final : public CSceneRecord {
 public:
  void SerializeScene(CArchiveWriter&) override {}
  void SerializeScene(CArchiveReader&) override {}
};

class GameFlowTest : public ProcessorTest {
 protected:
  GameFlowTest() : ProcessorTest("[Scenario]\nInitialFile=START\n") {
    settings().author.InitialFile = "START";
    sp().SetGameFlow(&flow);
    WriteScenario("START.txt", "*S\n本文です。\n\n");
  }
  ~GameFlowTest() override { sp().SetGameFlow(nullptr); }
  // Delivers a request in the given phase; returns what it caused, the steps it posted run.
  Calls Request(int phase, std::uintptr_t code) {
    sp().SetPhase(phase);
    // Setting the phase is itself recorded as a call, so it is dropped here; any SetPhase in the
    // returned list comes from the handler.
    TakeCalls();
    TakeLog();
    sp().PostMessage(WM_SP_UI_REQUEST, code);
    // One message only: what the handler posts in turn stays queued, which CloseQueued relies on.
    queue().PumpOne();
    return TakeCalls();
  }
  // Whether the processor has a close request queued.
  bool CloseQueued() {
    platform::Message m;
    // The range holds WM_CLOSE alone, and the final false leaves the message in the queue.
    return queue().Peek(&m, &sp(), platform::WM_CLOSE, platform::WM_CLOSE, false);
  }

  RecordingScreens screens{calls_};
  NoScene scene;
  CProcessorStoryHost story{sp(), scene, &music_, [this] { screens.ClearButtons(); }};
  CGameFlowHandler flow{game_.context(), sp(), screens, userData_, story};
};

// Only the ends of the call list are fixed, as opening the script may add calls between them. The
// phase changes last, after the fade and the blackening, so the story phase begins on a black
// screen.
TEST_F(GameFlowTest, StartOpensTheInitialFileFadesOutAndEntersTheStory) {
  sp().params().SetParam("LOVE", 3);
  sp().SetPassedLabels({"OLD/X"});
  const Calls calls = Request(SP_PHASE_TITLE, 0x3001);
  // Guards the index arithmetic below against a short list.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front(), "ClearButtons");
  EXPECT_EQ(calls[calls.size() - 3], "FadeOut");
  EXPECT_EQ(calls[calls.size() - 2], "BlackNextScreen");
  EXPECT_EQ(calls.back(), "SetPhase(11)");
  EXPECT_EQ(sp().phase(), SP_PHASE_SCENARIO);
  EXPECT_TRUE(sp().scriptOpen());
  EXPECT_EQ(sp().scenarioName(), "START");
  EXPECT_TRUE(sp().passedLabels().names().empty());
  EXPECT_EQ(sp().params().GetParam("LOVE"), 3);  // a new game keeps the old values
  EXPECT_NE(TakeLog().find("マクロファイルの設定がされていない"), std::string::npos);  // the macros are reloaded
  EXPECT_TRUE(game_.backend.recordedBoxes().shown().empty());
}

// The file name is read when the request arrives, so changing the setting after construction is
// enough. Opening may show a box of its own first, hence the look at the last one.
TEST_F(GameFlowTest, AStartThatFailsIsToldAndStillEntersTheStory) {
  settings().author.InitialFile = "NOWHERE";
  Request(SP_PHASE_TITLE, 0x3001);
  EXPECT_EQ(sp().phase(), SP_PHASE_SCENARIO);
  const auto& boxes = game_.backend.recordedBoxes().shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(Utf8(boxes.back().text), "シナリオファイル 'NOWHERE' が開始できませんでした。(ErrCode=-1)");
}

TEST_F(GameFlowTest, EachPhaseAnswersItsOwnRequests) {
  struct Row {
    int phase;
    std::uintptr_t code;
    Calls calls;
    int phaseAfter;
  };
  // Slot 2 is the only one that can be loaded, so the rows for slots 3 and 11 must leave the phase
  // alone.
  userData_.inUse[2] = true;
  // In the load rows the slot is the code less 0x201: 0x203 asks for slot 2 and 0x20C for slot 11,
  // while 0x201 itself leads back to the title. A load made within the story changes no phase, as
  // it is already there. Leaving the story saves the system data before the title phase begins.
  const std::vector<Row> rows = {
      {SP_PHASE_TITLE, 0x3002, {"SetPhase(24)"}, SP_PHASE_LOAD},
      {SP_PHASE_TITLE, 0x3003, {"SetPhase(26)"}, SP_PHASE_ANOTHER_SELECT},
      {SP_PHASE_TITLE, 0x3004, {"SetPhase(25)"}, SP_PHASE_ALBUM},
      {SP_PHASE_TITLE, 0x11, {}, SP_PHASE_TITLE},
      {SP_PHASE_TITLE, 0x12, {}, SP_PHASE_TITLE},
      {SP_PHASE_LOAD, 0x201, {"CaptureWindow", "SetPhase(23)"}, SP_PHASE_TITLE},
      {SP_PHASE_LOAD, 0x203, {"LoadSlot(2)", "SetPhase(11)"}, SP_PHASE_SCENARIO},
      {SP_PHASE_LOAD, 0x204, {"LoadSlot(3)"}, SP_PHASE_LOAD},  // empty slot: nothing
      {SP_PHASE_LOAD, 0x20C, {"LoadSlot(11)"}, SP_PHASE_LOAD},  // refused by the slot list
      {SP_PHASE_SCENARIO, 0x203, {"LoadSlot(2)"}, SP_PHASE_SCENARIO},
      {SP_PHASE_SCENARIO, 0x3001, {}, SP_PHASE_SCENARIO},
      {SP_PHASE_SCENARIO, 0x4003, {"StopMusic", "SaveSystemData", "SetPhase(23)"}, SP_PHASE_TITLE},
      {SP_PHASE_LOGO, 0x15, {"ClearButtons", "SetPhase(22)", "PlayMovie(open.avi)", "SetPhase(23)"}, SP_PHASE_TITLE},
      {SP_PHASE_ALBUM, 0x11, {"SetPhase(23)"}, SP_PHASE_TITLE},
      {SP_PHASE_ALBUM, 0x12, {}, SP_PHASE_ALBUM},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Request(row.phase, row.code), row.calls) << row.phase << " / " << std::hex << row.code;
    EXPECT_EQ(sp().phase(), row.phaseAfter) << row.phase << " / " << std::hex << row.code;
  }
  // A code that no branch knows is only logged, in decimal: 0x777 is 1911.
  Request(SP_PHASE_LOAD, 0x777);
  EXPECT_NE(TakeLog().find("謎ボタンが押されました！=1911"), std::string::npos);
}

// Picking a slot only stores its number, here the code less 0x220, unlike the load codes; nothing
// is written until 0x241 confirms. The number outlives the save, so a second confirmation writes
// to slot 3 again.
TEST_F(GameFlowTest, TheSaveScreenNotesTheSlotAndTheConfirmationSavesAndCloses) {
  EXPECT_EQ(Request(SP_PHASE_SCENARIO, 0x223), Calls{});
  EXPECT_EQ(flow.selectedSaveSlot(), 3);
  EXPECT_EQ(Request(SP_PHASE_SCENARIO, 0x241), (Calls{"SaveSlot(3)", "ClearButtons", "CloseSaveScreen"}));
  // A save that fails still closes the menu.
  userData_.saveResult = -2;
  EXPECT_EQ(Request(SP_PHASE_SCENARIO, 0x241), (Calls{"SaveSlot(3)", "ClearButtons", "CloseSaveScreen"}));
}

TEST_F(GameFlowTest, ASavedGameAndTheWayBackToTheTitlePutTheReadRecordOnDisk) {
  struct Row {
    const char* what;
    std::vector<std::uintptr_t> codes;
    int saveResult;
  };
  const Row rows[] = {
      {"a saved game", {0x223, 0x241}, 0},
      {"a save that failed", {0x223, 0x241}, -2},
      {"the menu's way to the title", {0x4003}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::TempFolder data;
    const std::string file = data.engine() + "read.dat";
    CReadRecord record;
    record.Open(file);
    sp().SetReadRecord(&record);
    record.Add(42);
    userData_.saveResult = row.saveResult;
    for (const std::uintptr_t code : row.codes) Request(SP_PHASE_SCENARIO, code);
    sp().SetReadRecord(nullptr);
    EXPECT_FALSE(record.changed());
    CReadRecord next;
    next.Open(file);
    EXPECT_TRUE(next.Contains(42));
  }
}

// The handler doesn't close anything itself: it posts WM_CLOSE to the processor once the screen is
// black.
TEST_F(GameFlowTest, EndGameWipesToBlackAndAsksTheProgramToClose) {
  EXPECT_EQ(Request(SP_PHASE_SCENARIO, 0x4006), Calls{"WipeToBlack"});
  EXPECT_TRUE(CloseQueued());
}

// From the single picture view, 0x11 goes back one step to the list; from the album, its picture
// room and the list it goes straight to the title. Entering the music room resets it: no piece
// picked (-1) and the state at 0x41F, stopped.
TEST_F(GameFlowTest, TheAlbumLeadsToItsRoomsAndTheRightClickHome) {
  EXPECT_EQ(Request(SP_PHASE_ALBUM, 0x601), (Calls{"SetPhase(33)"}));
  EXPECT_EQ(Request(SP_PHASE_ALBUM_CGMODE, 0x503), (Calls{"SetPhase(34)"}));
  EXPECT_EQ(Request(SP_PHASE_ALBUM_CGMODE_LIST, 1297), Calls{});
  EXPECT_EQ(Request(SP_PHASE_ALBUM_CGMODE_LIST, 0x12), (Calls{"SetPhase(35)"}));
  EXPECT_EQ(Request(SP_PHASE_ALBUM_CGMODE_VIEW, 0x11), (Calls{"SetPhase(34)"}));
  EXPECT_NE(TakeLog().find("ふぇ～ずチェンジ:SP_PHASE_ALBUM_CGMODE_LIST"), std::string::npos);
  for (const int phase : {SP_PHASE_ALBUM, SP_PHASE_ALBUM_CGMODE, SP_PHASE_ALBUM_CGMODE_LIST}) {
    EXPECT_EQ(Request(phase, 0x11), (Calls{"SetPhase(23)"})) << phase;
  }
  EXPECT_EQ(Request(SP_PHASE_ALBUM, 0x602), (Calls{"SetPhase(32)"}));
  EXPECT_EQ(flow.pickedTrack(), -1);
  EXPECT_EQ(flow.playState(), 0x41F);
}

class AnotherStoryFlowTest : public GameFlowTest {
 protected:
  AnotherStoryFlowTest() {
    settings().author.AnotherStoryDir = game_.folder.engine() + "another\\";
    flow.anotherCatalogue() = CAnotherCatalogue(settings().author.AnotherStoryDir);
    for (int i = 1; i <= 6; ++i) {
      testing_support::WriteAnotherStory(game_.folder, {"s" + std::to_string(i), 3, 1, "T", "M", i, "ほんぶん"});
    }
  }
};

TEST_F(AnotherStoryFlowTest, TheChoiceBuildsThatCharactersListAndTheBackWayLeadsHome) {
  for (std::uintptr_t code = 0x301; code <= 0x308; ++code) {
    EXPECT_EQ(Request(SP_PHASE_ANOTHER_SELECT, code), (Calls{"SetPhase(31)"})) << code;
    EXPECT_EQ(flow.anotherCatalogue().character, static_cast<int>(code - 0x301));
    EXPECT_EQ(flow.anotherCatalogue().entries().size(), code == 0x304 ? 6u : 0u) << code;
  }
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_SELECT, 0x30B), (Calls{"SetPhase(23)"}));
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_SELECT, 0x11), (Calls{"SetPhase(23)"}));
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_SELECT, 0x311), Calls{});
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x11), (Calls{"SetPhase(26)"}));
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x12), Calls{});
}

TEST_F(AnotherStoryFlowTest, PagesTurnOnlyWithinTheCatalogueAndEachTurnRebuildsTheList) {
  Request(SP_PHASE_ANOTHER_SELECT, 0x304);
  CAnotherCatalogue& c = flow.anotherCatalogue();
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x311), Calls{});
  EXPECT_EQ(c.page, 0);
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x312), (Calls{"SetPhase(31)"}));
  EXPECT_EQ(c.page, 1);
  EXPECT_EQ(sp().phase(), SP_PHASE_ANOTHER_LIST);
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x312), Calls{});
  EXPECT_EQ(c.page, 1);
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x311), (Calls{"SetPhase(31)"}));
  EXPECT_EQ(c.page, 0);
}

TEST_F(AnotherStoryFlowTest, TheChosenEntryStartsItsStory) {
  Request(SP_PHASE_ANOTHER_SELECT, 0x304);
  flow.anotherCatalogue().chosenEntry = -1;
  EXPECT_EQ(Request(SP_PHASE_ANOTHER_LIST, 0x321), Calls{});
  flow.anotherCatalogue().chosenEntry = 5;
  const Calls calls = Request(SP_PHASE_ANOTHER_LIST, 0x321);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "ClearButtons");
  EXPECT_EQ(calls.back(), "SetPhase(11)");
  EXPECT_EQ(sp().phase(), SP_PHASE_SCENARIO);
  EXPECT_EQ(settings().another.AnotherStoryActive, 1);
  EXPECT_EQ(settings().another.AnotherBaseDir, game_.folder.engine() + "another\\s6\\");
  EXPECT_TRUE(sp().scriptOpen());
  EXPECT_EQ(sp().scenarioName(), "START");
  Pump();
  EXPECT_EQ(TakeCalls().back(), "StartText(ほんぶん||0|0)");
}

// Enters the music room through the album, as a player does, so each test begins with nothing
// picked and the state at stopped.
class MusicRoomTest : public GameFlowTest {
 protected:
  MusicRoomTest() { Request(SP_PHASE_ALBUM, 0x602); }
  // A pick of a piece; the play a double pick posts is delivered too.
  Calls Pick(int track) {
    Calls calls = Request(SP_PHASE_ALBUM_MUSICMODE, 0x400 + static_cast<std::uintptr_t>(track));
    // A double pick posts its play request instead of playing at once, and Request delivers a
    // single message, so the rest of the queue is run here.
    queue().PumpPending();
    const Calls more = TakeCalls();
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  }
  void Wait(std::uint32_t ms) { queue().clock().SleepMs(ms); }
};

// The limit is inclusive: picks 999 or 1000 ms apart play, 1001 ms apart they don't. Both picks
// must be of the same piece. The 1054 is 0x41E, the play button, selected so that the screen
// agrees with the state.
TEST_F(MusicRoomTest, TwoPicksWithinASecondPlayAndSlowerOnesOnlySelect) {
  EXPECT_EQ(Pick(5), Calls{});
  Wait(999);
  EXPECT_EQ(Pick(5), (Calls{"SelectRadio(1054)", "PlayTrack(5|2)"}));
  EXPECT_EQ(flow.playState(), 0x41E);
  Wait(1001);
  EXPECT_EQ(Pick(5), Calls{});
  Wait(1001);
  EXPECT_EQ(Pick(5), Calls{});  // the timing restarted at the last pick
  Wait(500);
  EXPECT_EQ(Pick(27), Calls{});  // another piece within the second only selects
  EXPECT_EQ(flow.pickedTrack(), 27);
  Wait(1000);
  EXPECT_EQ(Pick(27), (Calls{"SelectRadio(1054)", "PlayTrack(27|2)"}));
}

// Play with nothing picked starts no track but still sets the state to playing, so the stop that
// follows does call StopMusic. Leaving by 0x30B then finds the state at stopped and makes no
// second stop; leaving while piece 9 plays stops it before the phase changes.
TEST_F(MusicRoomTest, PlayWithNothingPickedAndLeavingStopOnlyWhatPlays) {
  EXPECT_EQ(Request(SP_PHASE_ALBUM_MUSICMODE, 0x41E), Calls{});
  EXPECT_EQ(flow.playState(), 0x41E);
  EXPECT_EQ(Request(SP_PHASE_ALBUM_MUSICMODE, 0x41D), Calls{});
  EXPECT_EQ(Request(SP_PHASE_ALBUM_MUSICMODE, 0x41F), (Calls{"StopMusic"}));
  EXPECT_EQ(Request(SP_PHASE_ALBUM_MUSICMODE, 0x30B), (Calls{"SetPhase(23)"}));
  Request(SP_PHASE_ALBUM, 0x602);
  Pick(9);
  EXPECT_EQ(Request(SP_PHASE_ALBUM_MUSICMODE, 0x41E), (Calls{"PlayTrack(9|2)"}));
  EXPECT_EQ(Request(SP_PHASE_ALBUM_MUSICMODE, 0x11), (Calls{"StopMusic", "SetPhase(23)"}));
  EXPECT_EQ(flow.playState(), 0x41F);
}

}  // namespace
}  // namespace scenario_test
