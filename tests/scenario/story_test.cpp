// A whole story played from its first label to the end of its last file against the doubles:
// macros, aliases, names, comments, page breaks, choices, parameters, conditions, other files.
#include <gtest/gtest.h>

#include <deque>

#include "processortest.h"

namespace scenario_test {
namespace {

using Calls = std::vector<std::string>;

// The story writes &CG_BG(forest) in lower case while the alias is FOREST, and the expected call
// names BG\FOREST01.OGF, so the lookup ignores case and the file name arrives in upper case. $GO
// turns into a jump straight into the other file.
constexpr const char* kMacros =
    "; the game's macros\n"
    "MACRO BGM = &SOUND(3)\n"
    "MACRO GO = &GOTOTEXT(second:ROUTE)\n"
    "ALIAS FOREST = bg\\forest01.ogf\n";

// LOVE starts at 1. Choosing 行く adds 2, and &GOTO(CHECK) skips the STAY line, so the condition
// sees 3 > 2 and goes to HAPPY. Choosing 残る gives 0, which falls through to 普通の日。 and leaves by
// $GO before HAPPY is reached. The empty line after おはよう。 is what yields WaitClick; the second
// text has none.
constexpr const char* kStart =
    "S:\n"
    "$BGM\n"
    "&CG_BG(forest)\n"
    "#1\n"
    "おはよう。\n"
    "\n"
    ";comment\n"
    "&PARAMATER(LOVE=1)\n"
    "#3\n"
    "こんにちは\n"
    "&JUMP(行く,GOING,残る,STAY)\n"
    "GOING:\n"
    "&PARAMATER(LOVE+2)\n"
    "&GOTO(CHECK)\n"
    "STAY:\n"
    "&PARAMATER(LOVE-1)\n"
    "CHECK:\n"
    "&IF(PARAMATER,LOVE,>,2,THEN,GOTO,HAPPY)\n"
    "普通の日。\n"
    "$GO\n"
    "HAPPY:\n"
    "幸せな日。\n"
    "&JUMPTEXT(続ける,second:ROUTE)\n";

// Both routes enter at ROUTE, so S in this file is not among the passed labels. &SABUN(b) replaces
// the variant letter of the event picture before it: EV01_A.OGF becomes EV01_B.OGF.
constexpr const char* kSecond =
    "S:\n"
    "ROUTE:\n"
    "&CG(ev01_a.ogf)\n"
    "&SABUN(b)\n"
    "#0Narrator\n"
    "二番目のファイル\n"
    "&ENDING(end_a)\n"
    "&SOUNDSTOP\n";

class StoryTest : public ProcessorTest {
 protected:
  // Plays as a player would: every text is read, every page break clicked, the choices picked
  // in the given order. Returns every call the story made.
  Calls Play(std::deque<int> picks) {
    WriteScenario("macro.txt", kMacros);
    WriteScenario("start.txt", kStart);
    WriteScenario("second.txt", kSecond);
    settings().author.MacroFile = "macro.txt";
    sp().SetPhase(SP_PHASE_SCENARIO);
    sp().SetReloadMacros(1);
    // Drops what was recorded during setup, so the returned list begins with the calls of
    // OpenScenario.
    TakeCalls();
    EXPECT_EQ(sp().OpenScenario("start"), 0);
    Calls all;
    // The limit keeps a story that goes round in circles from hanging the test; the normal way out
    // is a round that makes no call.
    for (int guard = 0; guard < 100; ++guard) {
      Pump();
      const Calls calls = TakeCalls();
      all.insert(all.end(), calls.begin(), calls.end());
      if (calls.empty()) break;
      const std::string& last = calls.back();
      // Recorded calls carry their arguments, so this compares the beginning of the string. The
      // last call of a round decides the reply, because that is what the story is waiting on.
      if (last.rfind("StartText", 0) == 0) {
        sp().PostMessage(WM_SP_TEXT_DONE);
      } else if (last == "WaitClick") {
        sp().PostMessage(WM_SP_WAIT_DONE);
      } else if (last == "ShowChoices" && !picks.empty()) {
        // Picks count from 0. Once they run out nothing is posted, and a following round without
        // calls ends the loop.
        sp().PostMessage(WM_SP_CHOICE_SELECTED, static_cast<platform::WPARAM>(picks.front()));
        picks.pop_front();
      }
    }
    return all;
  }
};

TEST_F(StoryTest, HappyRoute) {
  const Calls calls = Play({0, 0});
  EXPECT_EQ(calls, (Calls{
                       "ResetScene", "TakeSnapshot", "PlayTrack(3|-1)",
                       "ShowBackground(BG\\FOREST01.OGF|ORVEX_DEF_WIPE_STRIPE_PROG_LR)",
                       "StartText(おはよう。|太郎|0|0)",
                       "WaitClick",
                       "StartText(こんにちは|花子|0|0)",
                       "ClearChoices", "AddChoice(行く)", "AddChoice(残る)", "ShowChoices",
                       "TakeSnapshot", "TakeSnapshot", "TakeSnapshot",  // GOING, CHECK, HAPPY
                       "StartText(幸せな日。||0|0)",
                       "ClearChoices", "AddChoice(続ける)", "ShowChoices",
                       "ResetScene", "TakeSnapshot",
                       "ShowEventCG(EV01_A.OGF|)", "ShowEventCG(EV01_B.OGF|ORVEX_DEF_OVERLAP_SCREEN)",
                       "StartText(二番目のファイル|Narrator|1|0)",
                       "StopMusic",
                       "StopMusic", "SaveSystemData", "SetPhase(23)",
                   }));
  // 1 from the first &PARAMATER plus 2 at GOING.
  EXPECT_EQ(sp().params().GetParam("LOVE"), 3);
  // The first file keeps the spelling given to OpenScenario, while the one named in a script is
  // recorded in upper case.
  EXPECT_EQ(sp().passedLabels().names(), (std::vector<std::string>{"start/S", "start/GOING", "start/CHECK", "start/HAPPY",
                                                           "SECOND/ROUTE"}));
  EXPECT_EQ(sp().seenCGList().names, (std::vector<std::string>{"EV01_A", "EV01_B"}));
  EXPECT_EQ(sp().endingList().names, std::vector<std::string>{"END_A"});
  EXPECT_EQ(sp().phase(), SP_PHASE_TITLE);
  EXPECT_TRUE(sp().tempFiles().paths().empty());
  const std::string log = TakeLog();
  EXPECT_NE(log.find("Comment:;comment\n"), std::string::npos);
  EXPECT_NE(log.find("条件判断： パラメータ'LOVE'(3) > 数値(2)  ... 結果:TRUE\n"), std::string::npos);
  // Both picks were posted as 0, yet the log line carries 1.
  EXPECT_NE(log.find("ユーザー選択通知受信=1\n"), std::string::npos);
  EXPECT_NE(log.find("エンディング登録=0\n"), std::string::npos);
  EXPECT_EQ(log.find("コマンドエラー"), std::string::npos) << log;
}

TEST_F(StoryTest, OrdinaryRouteLeavesThroughAMacroJump) {
  const Calls calls = Play({1});
  // The first 11 calls, up to and including the first ShowChoices, are those of the happy route,
  // so the comparison starts after them.
  const Calls tail(calls.begin() + 11, calls.end());
  EXPECT_EQ(tail, (Calls{
                      "TakeSnapshot", "TakeSnapshot",  // STAY, CHECK
                      "StartText(普通の日。||0|0)",
                      "ResetScene", "TakeSnapshot",
                      "ShowEventCG(EV01_A.OGF|)", "ShowEventCG(EV01_B.OGF|ORVEX_DEF_OVERLAP_SCREEN)",
                      "StartText(二番目のファイル|Narrator|1|0)",
                      "StopMusic",
                      "StopMusic", "SaveSystemData", "SetPhase(23)",
                  }));
  // 1 - 1 = 0, so the condition at CHECK did not hold and the ordinary text was played.
  EXPECT_EQ(sp().params().GetParam("LOVE"), 0);
  // The step after the file jump finds the busy flag that the jump's own result set again.
  EXPECT_NE(TakeLog().find("警告！：コマンド処理の途中で次のコマンド処理が指定されました。\n"), std::string::npos);
}

}  // namespace
}  // namespace scenario_test
