// The command interpreter: normalisation, splitting, count rules, the error kinds with their log
// lines and what every command asks of the display and the music control.
#include <gtest/gtest.h>

#include "processortest.h"

namespace scenario_test {
namespace {

using Calls = std::vector<std::string>;

// Opens a small scenario whose labels give the jump commands real targets, then empties the log
// and the call list so that a test sees only what its own commands cause.
class CommandTest : public ProcessorTest {
 protected:
  CommandTest() {
    WriteScenario("cmd.txt", "S:\nL1:\nL3:\nL:\n");
    EXPECT_EQ(sp().OpenScenario("cmd"), 0);
    TakeLog();
    TakeCalls();
  }
  // Runs one command directly, without the script reader. The text is written in UTF-8 here but
  // the processor works on Shift-JIS, hence the conversion.
  int Run(std::string_view utf8) {
    const int r = sp().ExecuteCommand(Sjis(utf8));
    return r;
  }
};

// One table row: the command, its result, the exact calls in order and the exact log text. An
// empty call list or log is a check too: nothing may have been called or logged.
struct CommandCase {
  const char* command;
  int result;
  Calls calls;
  const char* log;
};

// Every row gets a fresh fixture and processor, so no row can lean on a picture, choice or track
// set by another.
class Commands : public CommandTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, ResultCallsAndLog) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(Run(c.command), c.result);
  EXPECT_EQ(TakeCalls(), c.calls);
  std::string log = TakeLog();
  // Jumps log the label index's own lines; only ours are compared.
  if (log.rfind("LabelJump", 0) == 0) log = log.substr(log.find("LabelJump Fixed\n") + 16);
  EXPECT_EQ(log, c.log);
}

// Spaces around a command are trimmed and letters turned to upper case, full-width ones included.
// Text without a leading & is an error (-1), while a well-formed but unknown command is only
// logged and returns 0, so a result of 0 doesn't prove that anything was done. Too few parameters
// give -1 and a log line with the required number: the &IF row has six and needs seven. In "A B"
// the space splits the quoted text, and &CG_BG uses just the A.
INSTANTIATE_TEST_SUITE_P(
    Frame, Commands,
    ::testing::Values(
        CommandCase{"&", -1, {}, "コマンドエラー='&'\n"},
        CommandCase{"&A", -1, {}, "コマンドエラー='&A'\n"},
        CommandCase{"  FI  ", -1, {}, "コマンドエラー='FI'\n"},
        CommandCase{"&,,,", 0, {}, "処理不可能なコマンド=&,,,\n"},
        CommandCase{"&foo(1)", 0, {}, "処理不可能なコマンド=&foo(1)\n"},
        CommandCase{" &cg_bg( bg01 ) ", 0, {"ShowBackground(BG01|ORVEX_DEF_WIPE_STRIPE_PROG_LR)"}, ""},
        CommandCase{"&CG_BG", -1, {}, "パラメータの不足 = '&CG_BG'\n　'&CG_BG'コマンドには 1個以上のパラメータが必要です。"},
        CommandCase{"&CHAR(A)", -1, {}, "パラメータの不足 = '&CHAR(A)'\n　'&CHAR'コマンドには 2個以上のパラメータが必要です。"},
        CommandCase{"&IF(PARAMATER,A,=,1,THEN,GOTO)", -1, {},
                    "パラメータの不足 = '&IF(PARAMATER,A,=,1,THEN,GOTO)'\n　'&IF'コマンドには 7個以上のパラメータが必要です。"},
        // Quotes and parentheses only separate.
        CommandCase{"&CG_BG(\"A B\")", 0, {"ShowBackground(A|ORVEX_DEF_WIPE_STRIPE_PROG_LR)"}, ""},
        CommandCase{"&CG_BG((ｂｇ),x)", 0, {"ShowBackground(ＢＧ|ORVEX_DEF_WIPE_STRIPE_PROG_LR)"}, ""}));

// Values that don't fit are treated in two ways. An unknown effect for &CG or a text speed outside
// 1 to 1000 is passed over with result 0, but an unknown &TEXTMODE word is an error. &CHAR without
// a costume hands the display an empty one and leaves the judgement to it. &LD_2 sets the scene
// kind before it loads into layer 1. &SABUN fails here because no &CG has run in this fixture.
INSTANTIATE_TEST_SUITE_P(
    Scene, Commands,
    ::testing::Values(
        CommandCase{"&CHAR(aya,smile,uniform)", 0, {"ShowCharacter(AYA|SMILE|UNIFORM|ORVEX_DEF_WIPE_GRID)"}, ""},
        CommandCase{"&CHAR(AYA,SMILE)", 0, {"ShowCharacter(AYA|SMILE||ORVEX_DEF_WIPE_GRID)"}, ""},
        CommandCase{"&CHARCLEAR", 0, {"ClearAllCharacters(ORVEX_DEF_WIPE_GRID)"}, ""},
        CommandCase{"&CHARCLEAR(AYA)", 0, {"ClearCharacter(AYA|ORVEX_DEF_WIPE_GRID)"}, ""},
        CommandCase{"&CG(EV01.OGF)", 0, {"ShowEventCG(EV01.OGF|)"}, ""},
        CommandCase{"&CG(EV01,OL)", 0, {"ShowEventCG(EV01|ORVEX_DEF_OVERLAP_SCREEN)"}, ""},
        CommandCase{"&CG(EV01,XX)", 0, {"ShowEventCG(EV01|)"}, ""},
        CommandCase{"&SABUN", -1, {},
                    "コマンドエラー='&SABUN'\nSABUNコマンドは、CGコマンドの実行後でなければ使用できません。\n"},
        CommandCase{"&LD(A)", 0, {"LoadLayerPicture(0|A)"}, ""},
        CommandCase{"&LD_2(A)", 0, {"SetSceneKind(3)", "LoadLayerPicture(1|A)"}, ""},
        CommandCase{"&FI", 0, {"FadeIn"}, ""},
        CommandCase{"&FO", 0, {"FadeOut"}, ""},
        CommandCase{"&FO(BLACK)", 0, {"FadeOut"}, ""},
        CommandCase{"&FO(white)", 0, {"FadeOutWhite"}, ""},
        CommandCase{"&OL", 0, {"Overlap"}, ""},
        CommandCase{"&FLIP", 0, {"Flip"}, ""},
        CommandCase{"&TEXTMODE(SLOW)", 0, {"SetOutputMode(2)"}, ""},
        CommandCase{"&TEXTMODE(normal)", 0, {"SetOutputMode(0)"}, ""},
        CommandCase{"&TEXTMODE(FAST)", -1, {},
                    "コマンドエラー='&TEXTMODE(FAST)'\nパラメータに認識できない文字列が指定されています。\n"},
        CommandCase{"&TEXTMODE", -1, {},
                    "パラメータの不足 = '&TEXTMODE'\n　'&TEXTMODE'コマンドには 1個以上のパラメータが必要です。"},
        CommandCase{"&TEXTSPEED(NORMAL)", 0, {"SetSpeedOverride(0|off)"}, ""},
        CommandCase{"&TEXTSPEED(1000)", 0, {"SetSpeedOverride(1000|on)"}, ""},
        CommandCase{"&TEXTSPEED(1)", 0, {"SetSpeedOverride(1|on)"}, ""},
        CommandCase{"&TEXTSPEED(0)", 0, {}, ""},
        CommandCase{"&TEXTSPEED(1001)", 0, {}, ""},
        CommandCase{"&WAIT(0)", 0, {}, ""},
        CommandCase{"&WAIT(-2)", 0, {}, ""}));

// Parameters of &JUMP come in pairs of text and label. An odd number, or ten pairs, is refused
// before the old choices are cleared. A pair with a missing label is logged and left out while the
// rest are shown; if none remains, nothing is shown and the result is 0 instead of 1. &JUMPTEXT
// returns 2 and doesn't report a missing target when the choices are built. In &GOTO("L3 L1") only
// the first word counts.
INSTANTIATE_TEST_SUITE_P(
    Flow, Commands,
    ::testing::Values(
        CommandCase{"&JUMP(はい,L1,いいえ,L3)", 1, {"ClearChoices", "AddChoice(はい)", "AddChoice(いいえ)", "ShowChoices"}, ""},
        CommandCase{"&JUMP(yes,L1)", 1, {"ClearChoices", "AddChoice(YES)", "ShowChoices"}, ""},
        CommandCase{"&JUMP(X,L1,Y,MISSING,Z,L3)", 1,
                    {"ClearChoices", "AddChoice(X)", "AddChoice(Z)", "ShowChoices"},
                    "存在しないラベル 'MISSING' への選択ジャンプが指定されています\n"},
        CommandCase{"&JUMP(X,NONE)", 0, {"ClearChoices"}, "存在しないラベル 'NONE' への選択ジャンプが指定されています\n"},
        CommandCase{"&JUMP(はい,L1,いいえ)", -1, {}, "パラメータ個数異常 = '&JUMP(はい,L1,いいえ)'\n"},
        CommandCase{"&JUMP", -1, {}, "パラメータの不足 = '&JUMP'\n　'&JUMP'コマンドには 1個以上のパラメータが必要です。"},
        CommandCase{"&JUMP(A,L1,B,L1,C,L1,D,L1,E,L1,F,L1,G,L1,H,L1,I,L1,J,L1)", -1, {},
                    "パラメータ個数異常 = '&JUMP(A,L1,B,L1,C,L1,D,L1,E,L1,F,L1,G,L1,H,L1,I,L1,J,L1)'\n"},
        CommandCase{"&JUMPTEXT(A,FILE2:L5,B,FILE3,C,::F4//L6)", 2,
                    {"ClearChoices", "AddChoice(A)", "AddChoice(B)", "AddChoice(C)", "ShowChoices"}, ""},
        CommandCase{"&JUMPTEXT(A)", -1, {}, "パラメータ個数異常 = '&JUMPTEXT(A)'\n"},
        CommandCase{"&GOTO(L3)", 0, {}, ""},
        CommandCase{"&GOTO(\"L3 L1\")", 0, {}, ""},
        CommandCase{"&GOTO(NOWHERE)", -1, {}, "指定されたラベル 'NOWHERE' は存在しません。\nコマンドエラー='&GOTO(NOWHERE)'\n"},
        CommandCase{"&ENDING(END_A)", 0, {}, "エンディング登録=0\n"}));

// A track that isn't a number reads as 0 and is played as track 0, whereas 100 and -1 are skipped
// without an error. &SOUND_CTRL stops the music even when its loop value is unknown or its first
// word isn't LOOP; LOOP alone lacks its value and fails before the stop.
INSTANTIATE_TEST_SUITE_P(
    Sound, Commands,
    ::testing::Values(
        CommandCase{"&SOUND(5)", 0, {"PlayTrack(5|-1)"}, "音楽トラックNo.5の再生を開始\n"},
        CommandCase{"&SOUND(X)", 0, {"PlayTrack(0|-1)"}, "音楽トラックNo.0の再生を開始\n"},
        CommandCase{"&SOUND(100)", 0, {}, ""},
        CommandCase{"&SOUND(-1)", 0, {}, ""},
        CommandCase{"&SOUND(stop)", 0, {"StopMusic"}, ""},
        CommandCase{"&SOUNDSTOP", 0, {"StopMusic"}, ""},
        CommandCase{"&SOUND_CTRL(LOOP,OFF)", 0, {"SetLoopFlag(0)", "StopMusic"}, ""},
        CommandCase{"&SOUND_CTRL(LOOP,ON)", 0, {"SetLoopFlag(1)", "StopMusic"}, ""},
        CommandCase{"&SOUND_CTRL(LOOP,MAYBE)", 0, {"StopMusic"}, ""},
        CommandCase{"&SOUND_CTRL(OTHER)", 0, {"StopMusic"}, ""},
        CommandCase{"&SOUND_CTRL(LOOP)", -1, {},
                    "パラメータの不足 = '&SOUND_CTRL(LOOP)'\n　'&SOUND_CTRL'コマンドには 2個以上のパラメータが必要です。"}));

// The limit counts the whole command, not just its parameter: "&CG_BG(" and ")" take 8 bytes, so
// 1015 letters make exactly 1023, and the 1100 letters above make 1108.
TEST_F(CommandTest, OverlongCommandIsRefused) {
  const std::string arg(1100, 'A');
  EXPECT_EQ(Run("&CG_BG(" + arg + ")"), -1);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(TakeLog().rfind("コマンドエラー='&CG_BG(AAA", 0), 0u);
  // 1023 bytes are still taken.
  const std::string fits(1023 - 8, 'B');
  EXPECT_EQ(Run("&CG_BG(" + fits + ")"), 0);
  EXPECT_EQ(TakeCalls(), Calls{"ShowBackground(" + fits + "|ORVEX_DEF_WIPE_STRIPE_PROG_LR)"});
}

// The display's result decides the message: -10 adds the line saying that the first &CHAR needs a
// costume, while -1 logs the bare command error. Both come back as -1.
TEST_F(CommandTest, CharacterResults) {
  display_.characterResult = -10;
  EXPECT_EQ(Run("&CHAR(AYA,SMILE)"), -1);
  EXPECT_EQ(TakeLog(), "コマンドエラー='&CHAR(AYA,SMILE)'\n最初に実行する&CHARコマンドには服装指定が必要です。\n");
  display_.characterResult = -1;
  EXPECT_EQ(Run("&CHAR(AYA,SMILE)"), -1);
  EXPECT_EQ(TakeLog(), "コマンドエラー='&CHAR(AYA,SMILE)'\n");
}

// Parameters are in upper case before the alias is looked up, so bg1 finds BG1, and the resolved
// name is in upper case as well. All four picture commands must resolve it.
TEST_F(CommandTest, AliasesResolvePictureNames) {
  WriteScenario("macro.txt", "ALIAS BG1 = forest.ogf\n");
  sp().macros().LoadMacroFile(settings().author.ScenarioDir + "macro.txt", sp().tempFiles());
  // Loading the macro file may log, and that isn't under test.
  TakeLog();
  ASSERT_EQ(sp().macros().ResolveAlias("BG1"), "FOREST.OGF");
  for (const char* c : {"&CG_BG(bg1)", "&CG(BG1)", "&LD(BG1)", "&LD_2(BG1)"}) Run(c);
  EXPECT_EQ(TakeCalls(), (Calls{"ShowBackground(FOREST.OGF|ORVEX_DEF_WIPE_STRIPE_PROG_LR)", "ShowEventCG(FOREST.OGF|)",
                                "LoadLayerPicture(0|FOREST.OGF)", "SetSceneKind(3)", "LoadLayerPicture(1|FOREST.OGF)"}));
}

// The display gets the name with its folder, the processor remembers it without. &SABUN then works
// on the remembered name: it swaps the part after the last underscore and keeps the extension, so
// EV01_A.OGF with B gives EV01_B.OGF, and with no parameter the part goes away, giving EV01.OGF.
// In ST_01_A only the A is replaced. The seen list holds titles without extension, in order of
// first showing.
TEST_F(CommandTest, EventPicturesAndSeenList) {
  EXPECT_EQ(Run("&CG(ev\\EV01_A.OGF)"), 0);
  EXPECT_EQ(sp().eventPictureName(), "EV01_A.OGF");
  EXPECT_EQ(Run("&SABUN(B)"), 0);
  EXPECT_EQ(Run("&SABUN"), 0);
  EXPECT_EQ(TakeCalls(), (Calls{"ShowEventCG(EV\\EV01_A.OGF|)", "ShowEventCG(EV01_B.OGF|ORVEX_DEF_OVERLAP_SCREEN)",
                                "ShowEventCG(EV01.OGF|ORVEX_DEF_OVERLAP_SCREEN)"}));
  EXPECT_EQ(sp().eventPictureName(), "EV01.OGF");
  Run("&CG(ST_01_A)");
  Run("&SABUN(2)");
  EXPECT_EQ(sp().eventPictureName(), "ST_01_2");
  Run("&CG(ev01_a.ogf)");  // the same picture twice is one entry
  EXPECT_EQ(sp().seenCGList().names, (std::vector<std::string>{"EV01_A", "EV01_B", "EV01", "ST_01_A", "ST_01_2"}));
  // Another stories leave the list alone.
  settings().another.AnotherStoryActive = 1;
  // The picture is still shown and remembered as the current one; only the entry in the seen list
  // is held back.
  Run("&CG(EV99)");
  EXPECT_EQ(sp().eventPictureName(), "EV99");
  EXPECT_FALSE(sp().seenCGList().Contains("EV99"));
  // A new file forgets the current picture: SABUN has nothing to vary.
  sp().OpenScenario("cmd");
  TakeLog();
  EXPECT_EQ(Run("&SABUN"), -1);
}

// &SOUND(STOP) and &SOUND_CTRL silence the music but keep the track number; only &SOUNDSTOP sets
// it back to -1. Code that reads musicTrack() therefore can't take a number of 0 or more to mean
// that music is playing.
TEST_F(CommandTest, MusicTrackFollowsTheScript) {
  Run("&SOUND(7)");
  EXPECT_EQ(sp().musicTrack(), 7);
  Run("&SOUND(STOP)");
  Run("&SOUND_CTRL(LOOP,OFF)");
  EXPECT_EQ(sp().musicTrack(), 7);
  EXPECT_EQ(music_.loop, 0);
  Run("&SOUNDSTOP");
  EXPECT_EQ(sp().musicTrack(), -1);
  TakeLog();
  // A failed start must not be remembered as the current track.
  music_.playResult = -1;
  EXPECT_EQ(Run("&SOUND(3)"), -1);
  EXPECT_EQ(TakeLog(), "音楽トラックNo.3の再生に失敗\nコマンドエラー='&SOUND(3)'\n");
  EXPECT_EQ(sp().musicTrack(), -1);
  music_.stopResult = 1;
  for (const char* c : {"&SOUND(STOP)", "&SOUNDSTOP", "&SOUND_CTRL(LOOP,ON)"}) EXPECT_EQ(Run(c), -1) << c;
  EXPECT_EQ(music_.loop, 1);  // done before the failing stop, and it stays done
}

// The choice message is posted first so that it is already queued when the wait begins. Time is
// virtual: a wait of 10 moves the clock on by at least three seconds without holding up the test.
TEST_F(CommandTest, WaitBlocksOnVirtualTimeAndSwallowsInput) {
  const std::int64_t start = queue().clock().NowMicros();
  sp().PostMessage(WM_SP_CHOICE_SELECTED, 0);
  EXPECT_EQ(Run("&WAIT(10)"), 0);
  EXPECT_GE(queue().clock().NowMicros() - start, 3'000'000);
  EXPECT_EQ(QueuedSteps(), 0u);
  Pump();
  EXPECT_EQ(TakeLog(), "");  // the pick was discarded by the wait
}

// With this setting the commands return before their parameters are checked: &TEXTMODE(NONSENSE),
// otherwise an error, gives 0, and the clock doesn't move at all.
TEST_F(CommandTest, DebugNoWaitSkipsWaitAndTextMode) {
  settings().author.MessageNoWait = 1;
  const std::int64_t start = queue().clock().NowMicros();
  EXPECT_EQ(Run("&WAIT(10)"), 0);
  EXPECT_EQ(Run("&WAIT"), 0);
  EXPECT_EQ(Run("&TEXTMODE(NONSENSE)"), 0);
  EXPECT_EQ(queue().clock().NowMicros(), start);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(TakeLog(), "");
}

// Colons and slashes both separate file from label, and runs of them count as one, so ::F4//L6
// gives F4 and L6. A file without a label leaves the label empty; &JUMP leaves the file empty
// instead.
TEST_F(CommandTest, ChoiceTargets) {
  Run("&JUMPTEXT(A,FILE2:L5,B,FILE3,C,::F4//L6)");
  ASSERT_EQ(sp().choices().size(), 3u);
  EXPECT_EQ(sp().choices()[0].strFile, "FILE2");
  EXPECT_EQ(sp().choices()[0].strLabel, "L5");
  EXPECT_EQ(sp().choices()[1].strFile, "FILE3");
  EXPECT_EQ(sp().choices()[1].strLabel, "");
  EXPECT_EQ(sp().choices()[2].strFile, "F4");
  EXPECT_EQ(sp().choices()[2].strLabel, "L6");
  Run("&JUMP(X,L1,Y,MISSING,Z,L3)");
  // The new command replaces the three earlier choices. As MISSING was left out, Z moves up to
  // index 1, so an index follows the choices shown and not the pairs written.
  ASSERT_EQ(sp().choices().size(), 2u);
  EXPECT_EQ(sp().choices()[1].strText, "Z");
  EXPECT_EQ(sp().choices()[1].strFile, "");
  EXPECT_EQ(sp().choices()[1].strLabel, "L3");
}

// The file is opened during the command itself, and one reader step is left in the queue to carry
// on in it.
TEST_F(CommandTest, GotoTextOpensAnotherFile) {
  WriteScenario("next.txt", "S:\nL5:\n");
  EXPECT_EQ(Run("&GOTOTEXT(next:L5)"), 2);
  EXPECT_EQ(sp().scenarioName(), "NEXT");
  EXPECT_EQ(QueuedSteps(), 1u);
  TakeLog();
  // A parameter made only of separators yields an empty file name. It is logged, yet opening is
  // still tried, which brings up the box with empty brackets; the result remains 2.
  EXPECT_EQ(Run("&GOTOTEXT(:/)"), 2);
  const std::string log = TakeLog();
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), "テキストジャンプのパラメータ ':/' が異常です\n");
  // One box in all: the successful jump above showed none.
  ASSERT_EQ(game_.backend.recordedBoxes().shown().size(), 1u);
  EXPECT_EQ(Utf8(game_.backend.recordedBoxes().shown()[0].text), "指定のシナリオファイル[]は見つかりませんでした");
}

TEST_F(CommandTest, AScriptFileOutsideTheGameFolderIsNotOpened) {
  WriteScenario("next.txt", "S:\n");
  // From the scenario folder, ..\\scn\\next would be the very file: a name that climbs is refused.
  EXPECT_EQ(Run("&GOTOTEXT(..\\SCN\\NEXT)"), 2);
  EXPECT_NE(TakeLog().find("scenario name '..\\SCN\\NEXT' refused: it leads out of the game folder"), std::string::npos);
  EXPECT_NE(sp().scenarioName(), "..\\SCN\\NEXT");
  Run("&JUMPTEXT(A,..\\SCN\\NEXT:S)");
  ASSERT_EQ(sp().choices().size(), 1u);
  EXPECT_EQ(sp().choices()[0].strFile, "");
}

}  // namespace
}  // namespace scenario_test
