// The processor window: creation, phases, the run loop's messages, movies, closing and
// OpenScenario's steps.
#include <gtest/gtest.h>

#include "processortest.h"
#include "scenario/gameflow.h"
#include "scenario/scenariofiles.h"

namespace scenario_test {
namespace {

using Calls = std::vector<std::string>;

// Drives the processor through its message queue and checks what it asks of the display, music and
// user data doubles. A test opens a script, which queues the first step without running it, then
// dispatches messages and compares the recorded calls in order. The doubles do not finish texts,
// choices or movies themselves, so the tests post the completion messages a display would send.
// Pump drains the queue, while PumpOne dispatches a single message where the state in between
// matters.
class RunLoopTest : public ProcessorTest {
 protected:
  void Open(std::string_view text, std::string_view name = "story", std::string_view label = {}) {
    WriteScenario(std::string(name) + ".txt", text);
    // An ASSERT in a helper returns from the helper alone, so after a failed open the test body
    // still carries on.
    ASSERT_EQ(sp().OpenScenario(name, label), 0);
    TakeLog();
    TakeCalls();
  }
};

TEST_F(RunLoopTest, CreationLogsLoadsAndEntersTheTitleInDebugMode) {
  // The fixture has already created a processor. It is dropped and its traces drained, so that the
  // next calls and log lines come from this creation alone.
  processor_.reset();
  TakeCalls();
  TakeLog();
  processor_ = std::make_unique<CScenarioProcessor>(game_.context());
  processor_->SetDisplay(&display_);
  processor_->SetUserData(&userData_);
  EXPECT_EQ(processor_->Create(), 1);
  // System data is loaded before the first phase is announced.
  EXPECT_EQ(TakeCalls(), (Calls{"LoadSystemData", "SetPhase(23)"}));
  EXPECT_EQ(TakeLog(), "ORVEX Ver.0.1.0  -  Initialized...\n");
  EXPECT_EQ(sp().phase(), SP_PHASE_TITLE);
  EXPECT_NE(sp().paramViewer(), nullptr);
  // Without debug mode the logo comes first.
  processor_.reset();
  settings().author.DebugMode = 0;
  processor_ = std::make_unique<CScenarioProcessor>(game_.context());
  processor_->SetDisplay(&display_);
  processor_->Create();
  EXPECT_EQ(sp().phase(), SP_PHASE_LOGO);
}

TEST_F(RunLoopTest, SetPhaseTellsTheDisplayOnlyOfRealChanges) {
  // SetPhase returns the phase it replaces, or 0 when nothing changes. The exit phase is not
  // passed on to the display, so the last requested display phase stays at the scenario.
  EXPECT_EQ(sp().SetPhase(SP_PHASE_TITLE), 0);
  EXPECT_EQ(sp().SetPhase(SP_PHASE_SCENARIO), SP_PHASE_TITLE);
  EXPECT_EQ(sp().SetPhase(SP_PHASE_EXIT), SP_PHASE_SCENARIO);
  EXPECT_EQ(TakeCalls(), Calls{"SetPhase(11)"});
  EXPECT_EQ(sp().requestedDisplayPhase(), SP_PHASE_SCENARIO);
}

TEST_F(RunLoopTest, CompletionsBackToBackMakeOneStep) {
  Open("一\n二\n三\n");
  EXPECT_EQ(QueuedSteps(), 1u);
  Pump();
  EXPECT_EQ(TakeCalls(), Calls{"StartText(一||0|0)"});
  sp().PostMessage(WM_SP_TEXT_DONE);
  // Both completions are queued before either is handled. If each left a step behind, the Pump
  // below would start 二 and then 三 without waiting for the text to finish.
  sp().PostMessage(WM_SP_WAIT_DONE);
  // Each handler removes the queued step before posting its own.
  queue().PumpOne();
  queue().PumpOne();
  EXPECT_EQ(QueuedSteps(), 1u);
  Pump();
  EXPECT_EQ(TakeCalls(), Calls{"StartText(二||0|0)"});
}

TEST_F(RunLoopTest, ALoopOfJumpsHandsOverToTheLoopAndStopsAtTheStepBound) {
  WriteScenario("loop.txt", "S:\n&GOTO(S)\n");
  int runaways = 0;
  // The callback counts how often the bound is hit. The bound is well above one step's share of
  // jumps, so the hand-over between steps is seen first.
  sp().SetStepBound(5 * CScenarioProcessor::kJumpsPerStep + 1, [&] { ++runaways; });
  ASSERT_EQ(sp().OpenScenario("loop"), 0);
  // One step takes its share of jumps, then reads on in a step of its own.
  ASSERT_TRUE(queue().PumpOne());
  EXPECT_EQ(QueuedSteps(), 1u);
  // Passing the same label again adds another entry, so the length of this list tells how many
  // times the loop went round.
  EXPECT_EQ(sp().passedLabels().names().size(), CScenarioProcessor::kJumpsPerStep);
  Pump();
  EXPECT_EQ(runaways, 1);
  // Hitting the bound ends the run: nothing is running and no step is queued that could restart
  // the loop.
  EXPECT_EQ(sp().running(), 0);
  EXPECT_EQ(QueuedSteps(), 0u);
  EXPECT_EQ(sp().passedLabels().names().size(), 5 * CScenarioProcessor::kJumpsPerStep - 4);
  // Time that passes (a wait) starts the count afresh.
  sp().SetStepBound(10, [&] { ++runaways; });
  WriteScenario("texts.txt", "S:\n&GOTO(A)\nA:\n&GOTO(B)\nB:\n&WAIT(10)\n&GOTO(S)\n");
  ASSERT_EQ(sp().OpenScenario("texts"), 0);
  // This script goes round for ever, so a fixed number of messages is dispatched instead of
  // draining the queue. The count of runaways must stay at the 1 from the first script.
  for (int i = 0; i < 3; ++i) queue().PumpOne();
  EXPECT_EQ(runaways, 1);
}

TEST_F(RunLoopTest, StepBeforeAnyScenarioDoesNothing) {
  EXPECT_EQ(sp().running(), 0);
  Deliver(WM_SP_STEP);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(RunLoopTest, ChoiceWithinTheFileAndIntoAnother) {
  WriteScenario("other.txt", "S:\n他\nL9:\n九\n");
  // The arguments are pairs of choice text and target. In &JUMPTEXT a target is "file:label" or a
  // file alone, and in &JUMP it is a label in the same file.
  Open("S:\n&JUMPTEXT(A,other:L9,B,other)\nL1:\n一\n&JUMP(X,L1,Y,L2)\nL2:\n二\n");
  Pump();
  EXPECT_EQ(sp().commandPending(), 1);
  TakeCalls();
  Deliver(WM_SP_CHOICE_SELECTED, 0);
  EXPECT_EQ(sp().commandPending(), 0);
  // The target's name comes out in upper case, unlike a name given straight to OpenScenario, which
  // keeps its spelling.
  EXPECT_EQ(sp().scenarioName(), "OTHER");
  // The jump lands on the label's first byte, so the label is passed again.
  EXPECT_EQ(TakeCalls(), (Calls{"ResetScene", "TakeSnapshot", "StartText(九||0|0)"}));
  // Picks count from 0 in the message and from 1 in the log.
  EXPECT_NE(TakeLog().find("ユーザー選択通知受信=1\n"), std::string::npos);
}

TEST_F(RunLoopTest, ChoiceWithoutLabelOpensAtS) {
  WriteScenario("other.txt", "S:\n他\nL9:\n九\n");
  Open("&JUMPTEXT(A,other:L9,B,other)\n");
  Pump();
  TakeCalls();
  // Pick 1 is the pair "B,other". It has no label, so reading starts at S and not at L9.
  Deliver(WM_SP_CHOICE_SELECTED, 1);
  EXPECT_EQ(TakeCalls(), (Calls{"ResetScene", "TakeSnapshot", "StartText(他||0|0)"}));
}

TEST_F(RunLoopTest, ChoiceJumpsInsideTheFile) {
  Open("&JUMP(X,L1,Y,L2)\nL1:\n一\nL2:\n二\n");
  Pump();
  TakeCalls();
  Deliver(WM_SP_CHOICE_SELECTED, 1);
  EXPECT_EQ(sp().commandPending(), 0);
  // A jump inside the file does not reset the scene, as opening another file does. The snapshot
  // comes from passing the label L2.
  EXPECT_EQ(TakeCalls(), (Calls{"TakeSnapshot", "StartText(二||0|0)"}));
  // A pick no choice matches changes nothing.
  Deliver(WM_SP_CHOICE_SELECTED, 7);
  EXPECT_TRUE(TakeCalls().empty());
  // With no step queued, an unmatched pick does not set the script reading again.
  EXPECT_EQ(QueuedSteps(), 0u);
}

// Keeps the requests in order instead of acting on them, so a test can compare both values of the
// message.
class RecordingGameFlow : public CGameFlow {
 public:
  void HandleUIRequest(std::uintptr_t code, std::intptr_t argument) override {
    requests.emplace_back(code, argument);
  }
  std::vector<std::pair<std::uintptr_t, std::intptr_t>> requests;
};

TEST_F(RunLoopTest, UiRequestClearsThePendingFlagAndGoesToTheGameFlow) {
  RecordingGameFlow flow;
  sp().SetGameFlow(&flow);
  Open("&JUMP(X,L1)\nL1:\n");
  Pump();
  EXPECT_EQ(sp().commandPending(), 1);
  // Posted directly because Deliver has no parameter for the second message value.
  sp().PostMessage(WM_SP_UI_REQUEST, 0x4003, 5);
  Pump();
  EXPECT_EQ(sp().commandPending(), 0);
  ASSERT_EQ(flow.requests.size(), 1u);
  EXPECT_EQ(flow.requests[0].first, 0x4003u);
  EXPECT_EQ(flow.requests[0].second, 5);
}

TEST_F(RunLoopTest, OpeningMovieThroughTheDisplay) {
  // A result of -1 means the movie did not start. The processor then goes on to the title within
  // the same SetPhase call, with no message needed.
  display_.movieResult = -1;
  sp().SetPhase(SP_PHASE_OPENING_MOVIE);
  EXPECT_EQ(TakeCalls(), (Calls{"SetPhase(22)", "PlayMovie(open.avi)", "SetPhase(23)"}));
  EXPECT_EQ(sp().phase(), SP_PHASE_TITLE);

  // A result of 0 means the movie is playing, so the phase holds until a skip or done message
  // arrives.
  display_.movieResult = 0;
  sp().SetPhase(SP_PHASE_OPENING_MOVIE);
  TakeCalls();
  Deliver(WM_SP_MOVIE_SKIP);
  EXPECT_EQ(TakeCalls(), (Calls{"StopMovie", "SetPhase(23)"}));
  Deliver(WM_SP_MOVIE_SKIP);  // only during the movie
  EXPECT_TRUE(TakeCalls().empty());

  sp().SetPhase(SP_PHASE_OPENING_MOVIE);
  TakeCalls();
  Deliver(WM_SP_MOVIE_DONE);
  // When the movie ends by itself the screen is restored before the stop. A skip does not restore
  // it.
  EXPECT_EQ(TakeCalls(), (Calls{"RestoreScreenAfterMovie", "StopMovie", "SetPhase(23)"}));
}

TEST_F(RunLoopTest, OpeningMovieThroughTheSoundManager) {
  // With this setting at 0 the movie is played by the music control, so a skip must stop it with
  // StopMusic and not with the display's StopMovie.
  settings().author.UseActiveMovie = 0;
  music_.movieResult = 0;
  sp().SetPhase(SP_PHASE_OPENING_MOVIE);
  EXPECT_EQ(TakeCalls(), (Calls{"SetPhase(22)", "PlayMovieFile(open.avi)"}));
  Deliver(WM_SP_MOVIE_SKIP);
  EXPECT_EQ(TakeCalls(), (Calls{"StopMusic", "SetPhase(23)"}));
}

TEST_F(RunLoopTest, CloseDuringTheMovieEndsOnceTheMovieHasStopped) {
  display_.movieResult = 0;
  sp().SetPhase(SP_PHASE_OPENING_MOVIE);
  TakeCalls();
  sp().PostMessage(platform::WM_CLOSE);
  // One message is dispatched, not the whole queue, to see the state between the close request and
  // the movie's end.
  ASSERT_TRUE(queue().PumpOne());
  // The window waits: the movie is stopped, and its stop comes back as the movie's end.
  EXPECT_TRUE(sp().IsWindow());
  EXPECT_EQ(sp().phase(), SP_PHASE_EXIT);
  EXPECT_EQ(TakeCalls(), Calls{"StopMovie"});
  Pump();
  EXPECT_FALSE(sp().IsWindow());
  EXPECT_TRUE(queue().QuitPosted());
  // System data is saved when the window really closes, not when the close is requested, so the
  // wait for the movie does not save twice.
  EXPECT_EQ(TakeCalls(), Calls{"SaveSystemData"});
  Deliver(WM_SP_MOVIE_DONE);  // a late end changes nothing
  EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(RunLoopTest, CloseWritesSystemDataAndDeletesTemporaryFiles) {
  Open("一\n");
  ASSERT_FALSE(sp().tempFiles().paths().empty());
  // Reading works on a temporary copy. Its path is kept here so that the file can be looked for
  // after the close.
  const std::string copy = sp().scriptPath();
  EXPECT_TRUE(platform::PathExists(copy));
  Pump();
  TakeCalls();
  Deliver(platform::WM_CLOSE);
  EXPECT_FALSE(sp().IsWindow());
  EXPECT_FALSE(sp().scriptOpen());
  EXPECT_FALSE(platform::PathExists(copy));
  EXPECT_EQ(sp().paramViewer(), nullptr);
  // The display is not told of the exit phase, so saving is the one call recorded.
  EXPECT_EQ(TakeCalls(), Calls{"SaveSystemData"});
  EXPECT_EQ(sp().phase(), SP_PHASE_EXIT);
}

TEST_F(RunLoopTest, MenuClearsTheLogPaneAndEnds) {
  // The log pane is shared by the whole process, so the test can write to it without going through
  // the processor.
  CLogPane::Instance().Append("line\r\n");
  Deliver(platform::WM_COMMAND, CScenarioProcessor::kMenuLogClear);
  EXPECT_EQ(CLogPane::Instance().text(), "");
  EXPECT_TRUE(sp().IsWindow());
  Deliver(platform::WM_COMMAND, CScenarioProcessor::kMenuEnd);
  EXPECT_FALSE(sp().IsWindow());
}

TEST_F(RunLoopTest, MenuVersionInfoOpensTheDisplaysVersionBox) {
  TakeCalls();
  Deliver(platform::WM_COMMAND, CScenarioProcessor::kMenuVersionInfo);
  // The menu entry is passed on to the display's window as a system command, which the recording
  // window logs.
  EXPECT_EQ(TakeCalls(), Calls{"SysCommand(" + std::to_string(SC_VC_VERSION_INFO) + ")"});
}

TEST_F(RunLoopTest, DisplayGoneEndsTheProgram) {
  Deliver(WM_SP_VC_DESTROYED);
  EXPECT_FALSE(sp().IsWindow());
  EXPECT_EQ(sp().phase(), SP_PHASE_EXIT);
  EXPECT_EQ(TakeCalls(), Calls{"SaveSystemData"});  // nothing more reaches the display: it is gone
}

TEST_F(RunLoopTest, SoundManagerGoneEndsTheProgram) {
  Deliver(WM_SP_SOUNDMGR_DESTROYED);
  EXPECT_FALSE(sp().IsWindow());
  EXPECT_TRUE(queue().QuitPosted());
}

// ---- OpenScenario ----

TEST_F(RunLoopTest, OpenScenarioNotFoundShowsABox) {
  Open("一\n");
  EXPECT_EQ(sp().OpenScenario("missing"), -1);
  // The script that was open is closed even though the new one is not found, so a failed open
  // leaves nothing to read on from.
  EXPECT_FALSE(sp().scriptOpen());
  ASSERT_EQ(game_.backend.recordedBoxes().shown().size(), 1u);
  // Box texts are Shift-JIS and are converted before the comparison. The size is asserted first
  // because element 0 would not exist without a box.
  EXPECT_EQ(Utf8(game_.backend.recordedBoxes().shown()[0].text), "指定のシナリオファイル[missing]は見つかりませんでした");
  EXPECT_EQ(game_.backend.recordedBoxes().shown()[0].type, platform::MB_OK);
}

TEST_F(RunLoopTest, OpenScenarioSequence) {
  WriteScenario("macro.txt", "MACRO HERO = 勇者\n");
  settings().author.MacroFile = "macro.txt";
  // Asks the next OpenScenario to load the macro file.
  sp().SetReloadMacros(1);
  WriteScenario("story.txt", "top\nSTART:\n$HERO登場\n");
  // The label is trimmed and matched without regard to case, so " start " finds START and the line
  // "top" before it is skipped.
  ASSERT_EQ(sp().OpenScenario("story", " start "), 0);
  const std::string log = TakeLog();
  EXPECT_NE(log.find("シナリオファイルオープン... File='"), std::string::npos);
  EXPECT_NE(log.find("\nシナリオ開始... File='" + Utf8(sp().scriptPath()) + "'\n"), std::string::npos);
  EXPECT_EQ(sp().scenarioName(), "story");
  EXPECT_EQ(sp().running(), 1);
  EXPECT_EQ(sp().musicTrack(), -1);
  EXPECT_EQ(TakeCalls(), Calls{"ResetScene"});
  Pump();
  // $HERO has become 勇者 before the text reaches the display. The snapshot belongs to the label
  // START.
  EXPECT_EQ(TakeCalls(), (Calls{"TakeSnapshot", "StartText(勇者登場||0|0)"}));
  // Macros are loaded once per request; without a setting the log says so.
  settings().author.MacroFile.clear();
  sp().SetReloadMacros(1);
  // The macro setting is now empty, yet $HERO still expands below: the macros loaded before stay
  // in force when there is no file to load.
  sp().OpenScenario("story");
  EXPECT_NE(TakeLog().find("マクロファイルの設定がされていないのでマクロファイルのロードは行いません。\n"), std::string::npos);
  Pump();
  // Missing "S": from the top, where the word "top" is dropped at its line end.
  EXPECT_EQ(TakeCalls(), (Calls{"ResetScene", "TakeSnapshot", "StartText(勇者登場||0|0)"}));
}

TEST_F(RunLoopTest, OpenScenarioReadsContainersAndFallsBackToText) {
  const std::string textPath = game_.folder.native() + "/plain.txt";
  game_.folder.Write("plain.txt", Sjis("S:\n箱\n"));
  {
    // The inner block closes both files before the scenario is opened. Otherwise the container's
    // last bytes could still sit in a write buffer.
    platform::FilePtr text(std::fopen(textPath.c_str(), "rb"));
    platform::FilePtr ols = platform::OpenFile(settings().author.ScenarioDir + "boxed.OLS", "wb");
    ASSERT_EQ(WriteContainer(text.get(), ols.get()), 0);
  }
  WriteScenario("boxed.txt", "S:\n違う\n");  // the container wins
  ASSERT_EQ(sp().OpenScenario("boxed"), 0);
  TakeCalls();
  Pump();
  EXPECT_EQ(TakeCalls(), (Calls{"TakeSnapshot", "StartText(箱||0|0)"}));
  // Five bytes are no container: logged, then read as text.
  WriteRaw("scn/short.OLS", Sjis("S:\n短\n"));
  ASSERT_EQ(sp().OpenScenario("short"), 0);
  // The fallback is visible only in the log, since the open itself returns 0.
  EXPECT_NE(TakeLog().find("は正常なシナリオファイルではありません"), std::string::npos);
  TakeCalls();
  Pump();
  EXPECT_EQ(TakeCalls(), (Calls{"TakeSnapshot", "StartText(短||0|0)"}));
  // Damaged zlib data: -1 without a box.
  WriteRaw("scn/broken.OLS", "OrvexScenario\x78\x9c garbage");
  EXPECT_EQ(sp().OpenScenario("broken"), -1);
  EXPECT_TRUE(game_.backend.recordedBoxes().shown().empty());
}

}  // namespace
}  // namespace scenario_test
