// Parameters: the store, &PARAMATER, &IF, &ENDING, script numbers and the viewer's rows.
#include <gtest/gtest.h>

#include <limits>

#include "processortest.h"

namespace scenario_test {
namespace {

// Checks number parsing and the parameter store on their own, then runs script commands against a
// processor that has a scenario open. The fixture opens a small file, so that commands which jump
// have a label to reach, and drains the log and the recorded calls. Each later test passes a
// command to Run and reads the effect from the store, the ending list, the log or the viewer's
// rows. TakeLog hands out text once, so set-up commands are followed by a drain wherever the next
// log is compared whole.
TEST(ScriptNumber, ReadsLikeTheScripts) {
  // Leading blanks are skipped and reading stops at the first character that is no digit, so "
  // \t12x" gives 12. Text without a leading number gives 0, and values outside the 32-bit range
  // are clamped to its ends.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12", 12},  {" \t12x", 12}, {"-7", -7}, {"+3", 3}, {"x", 0}, {"", 0}, {"-", 0}, {"=2", 0},
      {"99999999999", std::numeric_limits<std::int32_t>::max()},
      {"-99999999999", std::numeric_limits<std::int32_t>::min()}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ScriptNumber(text), value) << text;
}

TEST(ScenarioParams, CreatedOnFirstSetFoundTrimmedAndUpperCase) {
  CScenarioParams params;
  EXPECT_EQ(params.GetParam("love"), 0);
  // SetParam returns 1 when it creates the entry and 0 when it changes one. " love " and "LOVE"
  // name the same entry because names are trimmed and raised to upper case.
  EXPECT_EQ(params.SetParam(" love ", 3), 1);
  EXPECT_EQ(params.SetParam("LOVE", 4), 0);
  EXPECT_EQ(params.GetParam("Love"), 4);
  EXPECT_EQ(params.Find("love"), nullptr);  // exact look-up
  ASSERT_NE(params.Find("LOVE"), nullptr);
  ASSERT_EQ(params.params().size(), 1u);
  EXPECT_EQ(params.params()[0].strName, "LOVE");
}

class ParameterTest : public ProcessorTest {
 protected:
  ParameterTest() {
    // L is the label that the &IF tests jump to.
    WriteScenario("p.txt", "S:\nL:\n");
    EXPECT_EQ(sp().OpenScenario("p"), 0);
    TakeLog();
    TakeCalls();
  }
  // Executes the command directly instead of through a queued step, so its result can be checked:
  // 0 for success, -1 for failure.
  int Run(std::string_view utf8) { return sp().ExecuteCommand(Sjis(utf8)); }
  std::int32_t Value(std::string_view name) { return sp().params().GetParam(name); }
};

TEST_F(ParameterTest, ParamaterLogsCreationThenChange) {
  // A parameter that does not exist counts as 0, so the first +1 creates A with 1 and the second
  // changes it to 2. The two cases log different lines.
  EXPECT_EQ(Run("&PARAMATER(A+1)"), 0);
  EXPECT_EQ(TakeLog(), "パラメータ追加(A) = '1'\n");
  EXPECT_EQ(Run("&PARAMATER(A+1)"), 0);
  EXPECT_EQ(TakeLog(), "パラメータ変化(A) '1' -> '2'\n");
}

TEST_F(ParameterTest, ParamaterForms) {
  // The rows share LOVE and depend on their order: 4+1=5, 5-2=3, then -5 is set and -5 added to it
  // gives -10. In "+=2" the operand "=2" reads as 0, so the command succeeds and the value stays
  // -10. A fourth argument is ignored.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"&PARAMATER(LOVE=3)", 3},   {"&PARAMATER(LOVE, =, 4)", 4}, {"&PARAMATER(LOVE,+,1)", 5},
      {"&PARAMATER(love-2)", 3},   {"&PARAMATER(LOVE=-5)", -5},   {"&PARAMATER(LOVE+-5)", -10},
      {"&PARAMATER(LOVE+=2)", -10}, {"&PARAMATER(LOVE,=,1,IGNORED)", 1}};
  for (const auto& [command, value] : cases) {
    EXPECT_EQ(Run(command), 0) << command;
    EXPECT_EQ(Value("LOVE"), value) << command;
  }
  // Arithmetic wraps where parsing clamps: 2147483647+1 becomes the smallest 32-bit value.
  Run("&PARAMATER(BIG=2147483647)");
  Run("&PARAMATER(BIG+1)");
  EXPECT_EQ(Value("BIG"), std::numeric_limits<std::int32_t>::min());
}

TEST_F(ParameterTest, ParamaterFailures) {
  // A missing name, value or operator fails before anything is stored, which the empty store after
  // the loop confirms.
  for (const char* command : {"&PARAMATER(=5)", "&PARAMATER(A=)", "&PARAMATER(A)"}) {
    EXPECT_EQ(Run(command), -1) << command;
    EXPECT_EQ(TakeLog(), "コマンドエラー='" + std::string(command) + "'\n");
  }
  EXPECT_TRUE(sp().params().params().empty());
  // Without an argument list the count check fails first. It logs its own message, with no line
  // end and no command error line after it.
  EXPECT_EQ(Run("&PARAMATER"), -1);
  EXPECT_EQ(TakeLog(), "パラメータの不足 = '&PARAMATER'\n　'&PARAMATER'コマンドには 1個以上のパラメータが必要です。");
}

TEST_F(ParameterTest, IfComparesAndJumps) {
  Run("&PARAMATER(a=5)");
  TakeLog();
  EXPECT_EQ(Run("&IF(PARAMATER,A,=,5,THEN,GOTO,L)"), 0);
  std::string log = TakeLog();
  // The jump appends its own lines, so just the part before "LabelJump" is compared exactly.
  EXPECT_EQ(log.substr(0, log.find("LabelJump")), "条件判断： パラメータ'A'(5) = 数値(5)  ... 結果:TRUE\n");
  EXPECT_NE(log.find("LabelJump"), std::string::npos);

  Run("&PARAMATER(A=-2)");
  TakeLog();
  EXPECT_EQ(Run("&IF(PARAMATER,A,<,-1,THEN,GOTO,L)"), 0);
  EXPECT_NE(TakeLog().find("結果:TRUE\nLabelJump"), std::string::npos);
  Run("&PARAMATER(A=-1)");
  TakeLog();
  // A false condition is a success without a jump. The comparison is strict: -1 < -1 is false.
  EXPECT_EQ(Run("&IF(PARAMATER,A,<,-1,THEN,GOTO,L)"), 0);
  EXPECT_EQ(TakeLog(), "条件判断： パラメータ'A'(-1) < 数値(-1)  ... 結果:FALSE\n");
  // The condition holds, but the label does not exist, so the failed jump fails the whole command.
  // The log keeps the order of evaluation: condition, missing label, command error.
  EXPECT_EQ(Run("&IF(PARAMATER,A,>,-2,THEN,GOTO,NOWHERE)"), -1);
  EXPECT_EQ(TakeLog(),
            "条件判断： パラメータ'A'(-1) > 数値(-2)  ... 結果:TRUE\n指定されたラベル 'NOWHERE' は存在しません。\n"
            "コマンドエラー='&IF(PARAMATER,A,>,-2,THEN,GOTO,NOWHERE)'\n");
}

TEST_F(ParameterTest, IfFailures) {
  Run("&PARAMATER(A=1)");
  TakeLog();
  // GetParam gives 0 for an unknown name, but &IF treats one as an error instead of comparing 0 >
  // 0.
  EXPECT_EQ(Run("&IF(PARAMATER,B,>,0,THEN,GOTO,L)"), -1);
  EXPECT_EQ(TakeLog(), "初期化されていないパラメータ名 'B' が使用されています\nコマンドエラー='&IF(PARAMATER,B,>,0,THEN,GOTO,L)'\n");
  // Unknown operators and misspelt keywords are rejected before the comparison, so no condition
  // line is logged. With A=1, ">=" would otherwise hold and jump.
  for (const char* command : {"&IF(PARAMATER,A,>=,1,THEN,GOTO,L)", "&IF(PARAM,A,=,1,THEN,GOTO,L)",
                              "&IF(PARAMATER,A,=,1,THAN,GOTO,L)", "&IF(PARAMATER,A,!=,1,THEN,GOTO,L)"}) {
    EXPECT_EQ(Run(command), -1) << command;
    EXPECT_EQ(TakeLog(), "コマンドエラー='" + std::string(command) + "'\n");
  }
}

TEST_F(ParameterTest, EndingIsRecordedOnce) {
  // A new ending logs its index and a repeated one logs -1. Names are compared in upper case, so
  // "End_A" repeats "END_A".
  Run("&ENDING(END_A)");
  Run("&ENDING(end_b)");
  Run("&ENDING(End_A)");
  EXPECT_EQ(TakeLog(), "エンディング登録=0\nエンディング登録=1\nエンディング登録=-1\n");
  EXPECT_EQ(sp().endingList().names, (std::vector<std::string>{"END_A", "END_B"}));
}

TEST_F(ParameterTest, ParametersSurviveANewFileAndGoWithResetStory) {
  Run("&PARAMATER(A=3)");
  // Opening a file keeps the parameters. ResetStory is what empties them, and it leaves no music
  // track set.
  sp().OpenScenario("p");
  EXPECT_EQ(Value("A"), 3);
  sp().ResetStory();
  EXPECT_TRUE(sp().params().params().empty());
  EXPECT_EQ(sp().musicTrack(), -1);
}

TEST_F(ParameterTest, ViewerRows) {
  CParamaterViewer* viewer = sp().paramViewer();
  ASSERT_NE(viewer, nullptr);
  using Rows = std::vector<CParamaterViewer::Row>;
  // The engine rows first, then parameters as they are set (debug mode updates at once).
  viewer->SendMessage(WM_PV_REFRESH);
  Run("&PARAMATER(A=1)");
  Run("&PARAMATER(B=2)");
  Run("&CG(EV1.OGF)");
  // Neither this phase nor the picture from &CG shows in the rows below until the timer ticks,
  // whereas the parameters appear at once.
  display_.vcPhase = VC_PHASE_CHOICE;
  // New rows go in just below the first; a refresh keeps rows where they are.
  EXPECT_EQ(viewer->rows(), (Rows{{Sjis("処理中のシナリオ"), "p"},
                                  {"B", "2"},
                                  {"A", "1"},
                                  {Sjis("現在表示中のＣＧ"), ""},
                                  {"VCfrmSP_Phase", "23"},
                                  {"VC_Phase", "0"},
                                  {"SP_Phase", "23"}}));
  queue().RunUntil([] { return false; }, 1'000'000);  // one timer tick
  // Row 3 is the picture and row 5 the display's phase, both brought up to date by the tick.
  EXPECT_EQ(viewer->rows()[3].second, "EV1.OGF");
  EXPECT_EQ(viewer->rows()[5].second, "3");
  viewer->SendMessage(WM_PV_REFRESH);
  // The second passed and the step ran the file to its end: no scenario any more.
  EXPECT_EQ(viewer->rows(), (Rows{{Sjis("処理中のシナリオ"), ""},
                                  {"B", "2"},
                                  {"A", "1"},
                                  {Sjis("現在表示中のＣＧ"), "EV1.OGF"},
                                  {"VCfrmSP_Phase", "23"},
                                  {"VC_Phase", "3"},
                                  {"SP_Phase", "23"}}));
}

}  // namespace
}  // namespace scenario_test
