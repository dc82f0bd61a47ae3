// The script reader: what each kind of line becomes, page breaks, speaker names, the log lines
// of damaged scripts and the end of the file.
#include <gtest/gtest.h>

#include "processortest.h"

namespace scenario_test {
namespace {

using Calls = std::vector<std::string>;

class ReaderTest : public ProcessorTest {
 protected:
  // Opens scn\<name>.txt holding `text`, with the open's own log and calls taken away.
  void Open(std::string_view text, std::string_view name = "story") {
    WriteScenario(std::string(name) + ".txt", text);
    ASSERT_EQ(sp().OpenScenario(name), 0);
    TakeLog();
    TakeCalls();
  }
  // Runs the queued step and returns what it asked of the doubles.
  Calls Step() {
    Pump();
    return TakeCalls();
  }
};

struct ReaderCase {
  const char* script;
  Calls calls;      // of the first step
  const char* log;  // of the first step, UTF-8
};

class ReaderFirstStep : public ReaderTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderFirstStep, CallsAndLog) {
  Open(GetParam().script);
  EXPECT_EQ(Step(), GetParam().calls);
  EXPECT_EQ(TakeLog(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReaderFirstStep,
    ::testing::Values(
        // Only double-byte characters reach the message window.
        ReaderCase{"本文です\n", {"StartText(本文です||0|0)"}, ""},
        ReaderCase{"本文 abc です\n", {"StartText(本文です||0|0)"}, ""},
        // Speaker names from the configuration, in brackets or without.
        ReaderCase{"#1\n本文\n", {"StartText(本文|太郎|0|0)"}, ""},
        ReaderCase{"#03\n本文\n", {"StartText(本文|花子|1|0)"}, ""},
        ReaderCase{"#Guard\n本文\n", {"StartText(本文|Guard|0|0)"}, ""},
        ReaderCase{"#0Guard\n本文\n", {"StartText(本文|Guard|1|0)"}, ""},
        ReaderCase{"#0\n本文\n", {"StartText(本文||1|0)"}, ""},
        ReaderCase{"#衛兵\n本文\n", {"StartText(本文|衛兵|0|0)"}, ""},
        ReaderCase{"#\n本文\n", {"StartText(本文|#|0|0)"}, ""},
        ReaderCase{"#1 &FI\n本文\n", {"FadeIn", "StartText(本文|太郎|0|0)"}, "Command:&FI\n"},
        ReaderCase{"#00x\n本文\n", {"StartText(本文|0x|1|0)"},
                   "設定名インデックスが指定範囲（１～９）を越えています。 Index='0x'\n"},
        // A comment swallows its line end: both lines become one block.
        ReaderCase{"一;メモ\n二\n", {"StartText(一二||0|0)"}, "Comment:;メモ\n"},
        ReaderCase{";\n本文\n", {"StartText(本文||0|0)"}, ""},
        // A command ends at the double-byte text after it, which is read again.
        ReaderCase{"&FI本文\n", {"FadeIn", "StartText(本文||0|0)"}, "Command:&FI\n"},
        ReaderCase{"&fo( white )\t\n本文\n", {"FadeOutWhite", "StartText(本文||0|0)"}, "Command:&fo( white )\n"},
        // A half-width katakana is not printable ASCII: it ends the command and is used up.
        ReaderCase{"&FIｱ本文\n", {"FadeIn", "StartText(本文||0|0)"}, "Command:&FI\n"},
        ReaderCase{"&FI;c\n本文\n", {"FadeIn", "StartText(本文||0|0)"}, "Command:&FI\nComment:;c\n"},
        // Inside parentheses every byte belongs to the command, separators of the reader too.
        ReaderCase{"&CG_BG(A;B#C&D)\n本文\n", {"ShowBackground(A;B#C&D|ORVEX_DEF_WIPE_STRIPE_PROG_LR)", "StartText(本文||0|0)"},
                   "Command:&CG_BG(A;B#C&D)\n"},
        // A tab anywhere is read as a blank: in a word, a command, its parentheses, a comment.
        ReaderCase{"\tab\tc\t;x\ty\n本文\n", {"StartText(本文||0|0)"},
                   "無効な文字列 ' ab c ' を検出しました。ラベルの間違いではないか確認をして下さい。Comment:;x y\n"},
        ReaderCase{"&CG_BG\t(\tA\tB )\t\n本文\n", {"ShowBackground(A|ORVEX_DEF_WIPE_STRIPE_PROG_LR)", "StartText(本文||0|0)"},
                   "Command:&CG_BG ( A B )\n"},
        // Only the first of two commands on a line runs.
        ReaderCase{"&FI&FO\n本文\n", {"FadeIn", "StartText(本文||0|0)"}, "Command:&FI\n"},
        ReaderCase{"&FI &FO\n本文\n", {"FadeIn", "StartText(本文||0|0)"}, "Command:&FI\n"},
        // Damaged commands are dropped and reading goes on.
        ReaderCase{"&CG((A)\n本文\n", {"StartText(本文||0|0)"},
                   "コマンド文字列 '&CG((A)'のパラメータは、括弧'(' が閉じられていません。\n"},
        ReaderCase{"&FI)\n本文\n", {"StartText(本文||0|0)"}, "コマンド文字列 '&FI'のパラメータは、括弧の対応が異常です。\n"},
        // A broken command does not poison the next one in the same step.
        ReaderCase{"&CG(A\n&FI\n本文\n", {"FadeIn", "StartText(本文||0|0)"},
                   "コマンド文字列 '&CG(A'のパラメータは、括弧'(' が閉じられていません。\nCommand:&FI\n"},
        // Labels, stray words, unexpanded macros.
        ReaderCase{"START:\n本文\n", {"TakeSnapshot", "StartText(本文||0|0)"}, "Label:START\n"},
        ReaderCase{" :\n本文\n", {"StartText(本文||0|0)"}, "ラベルエラー\n"},
        ReaderCase{"abc;x\n本文\n", {"StartText(本文||0|0)"},
                   "無効な文字列 'abc' を検出しました。ラベルの間違いではないか確認をして下さい。Comment:;x\n"},
        ReaderCase{"$ABC本文\n", {"StartText(本文||0|0)"}, "未変換のマクロが存在します Macro='$ABC'\n"},
        ReaderCase{"$A$B\n本文\n", {"StartText(本文||0|0)"},
                   "未変換のマクロが存在します Macro='$A'\n未変換のマクロが存在します Macro='$B'\n"}));

TEST_F(ReaderTest, NameIsLostWhenACommandEndsTheStepBetween) {
  Open("S:\n#1\n&JUMP(はい,S)\n本文\n");
  EXPECT_EQ(Step(), (Calls{"TakeSnapshot", "ClearChoices", "AddChoice(はい)", "ShowChoices"}));
  Deliver(WM_SP_CHOICE_SELECTED, 0);
  TakeCalls();
  sp().OpenScenario("story");  // the same file once more, straight to the text
  EXPECT_EQ(sp().commandPending(), 0);
}

TEST_F(ReaderTest, JumpThenCommentReadsTheByteBeforeTheLabel) {
  // The ";" that ended the command is not pushed in front of the label: the position steps back
  // from the label instead, onto the line end before it.
  Open("&GOTO(L);x\n一\nL:\n二\n");
  EXPECT_EQ(Step(), (Calls{"TakeSnapshot", "StartText(二||0|0)"}));
  EXPECT_NE(TakeLog().find("Label:L\n"), std::string::npos);
}

TEST_F(ReaderTest, PageBreakAfterOneEmptyLineAndTwoAfterACommand) {
  Open("一\n\n二\n&FI\n\n三\n&FI\n\n\n四\n");
  EXPECT_EQ(Step(), Calls{"StartText(一||0|0)"});
  Deliver(WM_SP_TEXT_DONE);
  EXPECT_EQ(TakeCalls(), Calls{"WaitClick"});
  Deliver(WM_SP_WAIT_DONE);
  // After a command one empty line is no page break.
  EXPECT_EQ(TakeCalls(), Calls{"StartText(二||0|0)"});
  Deliver(WM_SP_TEXT_DONE);
  EXPECT_EQ(TakeCalls(), (Calls{"FadeIn", "StartText(三||0|0)"}));
  Deliver(WM_SP_TEXT_DONE);
  EXPECT_EQ(TakeCalls(), (Calls{"FadeIn", "WaitClick"}));
  Deliver(WM_SP_WAIT_DONE);
  EXPECT_EQ(TakeCalls(), Calls{"StartText(四||0|0)"});
  EXPECT_EQ(CScenarioProcessor::blankLineRun, 1);
}

TEST_F(ReaderTest, BlankLineRunOutlivesTheScenario) {
  Open("一\n\n");
  Step();
  Deliver(WM_SP_TEXT_DONE);  // reads the empty line, then the end of the file
  EXPECT_EQ(CScenarioProcessor::blankLineRun, 2);
  Open("二\n");
  EXPECT_EQ(Step(), Calls{"WaitClick"});
}

TEST_F(ReaderTest, EndOfFileReturnsToTheTitle) {
  sp().SetPhase(SP_PHASE_SCENARIO);
  TakeCalls();
  Open("abc");
  const std::string path = sp().scriptPath();
  EXPECT_EQ(Step(), (Calls{"StopMusic", "SaveSystemData", "SetPhase(23)"}));
  EXPECT_EQ(TakeLog(), "[End Of File] - '" + Utf8(path) + "'\nファイルの実行を最後まで行ったのでタイトルに戻ります。\n");
  EXPECT_FALSE(sp().scriptOpen());
  EXPECT_EQ(sp().phase(), SP_PHASE_TITLE);
  EXPECT_TRUE(sp().tempFiles().paths().empty());
  // A step without a script does nothing.
  Deliver(WM_SP_STEP);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(ReaderTest, LabelsAreRecordedAsScenarioAndName) {
  Open("A:\nB :\n本文\n", "first");
  Step();
  EXPECT_EQ(sp().passedLabels().names(), (std::vector<std::string>{"first/A", "first/B"}));
}

TEST_F(ReaderTest, ProcTextOutputLogsEveryBlock) {
  settings().author.ProcTextOutput = 1;
  Open("#1\n本文\n");
  Step();
  EXPECT_EQ(TakeLog(), "text(#1):本文\n");
}

TEST_F(ReaderTest, StepWhileACommandIsPendingWarns) {
  Open("&JUMP(A,L)\nL:\n本文\n");
  Step();
  EXPECT_EQ(sp().commandPending(), 1);
  TakeLog();
  Deliver(WM_SP_STEP);
  EXPECT_EQ(TakeLog().substr(0, 40), std::string("警告！：コマンド処理の途中で次のコマンド処理が指定されました。\n").substr(0, 40));
}

// Damaged input: the story goes on, nothing grows without bound, nothing crashes.
TEST_F(ReaderTest, LongLinesAndGarbageNeverCrash) {
  std::string script;
  script += std::string(100000, 'x') + "\n";                       // a 100,000-byte word
  script += "&CG_BG(" + std::string(5000, 'A') + ")\n";            // a 5,000-byte command
  script += "&CG_BG(" + std::string(200000, 'B') + "\n";           // unclosed for 200,000 bytes
  for (int i = 0; i < 256; ++i) script += static_cast<char>(i);  // every byte value
  script += "\n\x81";                                              // a lead byte at the very end
  WriteRaw("scn/bad.txt", script);
  ASSERT_EQ(sp().OpenScenario("bad"), 0);
  TakeLog();
  TakeCalls();
  for (int i = 0; i < 100 && sp().scriptOpen(); ++i) {
    Deliver(WM_SP_TEXT_DONE);
    Deliver(WM_SP_WAIT_DONE);
  }
  EXPECT_FALSE(sp().scriptOpen());
  const std::string log = TakeLog();
  EXPECT_NE(log.find("コマンドエラー='&CG_BG(AAAA"), std::string::npos);
  EXPECT_NE(log.find("コマンド文字列 '&CG_BG(BBBB"), std::string::npos);
  EXPECT_NE(log.find("[End Of File]"), std::string::npos);
  for (const std::string& call : TakeCalls()) EXPECT_EQ(call.find("ShowBackground"), std::string::npos) << call;
}

TEST_F(ReaderTest, ARunOfDoubleByteTextEndsAtItsFirstSingleByteWhereverItStands) {
  // "メ" has a trail byte that could be a lead byte; a run of them of every length up to three
  // blocks of sixteen bytes, ended by a byte next to a lead byte range (a word byte, dropped),
  // then characters of the first and last lead bytes of each range.
  const std::string more = Sjis("い、檗漾髜い、檗漾髜い、檗漾髜い、檗漾髜");
  for (const char end : {'\x80', '\xA0', '\xDF', '\xFD', 'x'}) {
    std::string run;
    for (int n = 0; n <= 48; ++n, run += Sjis("メ")) {
      WriteRaw("scn/story.txt", run + end + more + "\n");
      ASSERT_EQ(sp().OpenScenario("story"), 0);
      TakeLog();
      TakeCalls();
      EXPECT_EQ(Step(), Calls{"StartText(" + Utf8(run + more) + "||0|0)"}) << n << " " << int(end);
    }
  }
}

TEST_F(ReaderTest, TextIsCutAtTheStepLimitWholeCharactersOnly) {
  // Two runs of double-byte text, one byte apart, together past the 65,536-byte limit.
  std::string first, second;
  for (int i = 0; i < 20000; ++i) first += "あ";
  for (int i = 0; i < 20000; ++i) second += "い";
  Open(first + " x " + second + "\n");
  std::string expected = first;
  for (int i = 0; i < 12768; ++i) expected += "い";
  EXPECT_EQ(Step(), Calls{"StartText(" + expected + "||0|0)"});
}

}  // namespace
}  // namespace scenario_test
