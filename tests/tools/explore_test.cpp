// orvex-explore on the demo and on small games of our own: endings and the picks that reach them,
// labels no path reaches, loops played once, limits, error paths and damaged games.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gamecheck/explore.h"
#include "gamecheck/lint.h"
#include "tools/toolgame.h"

namespace {

using tooltest::ScriptGame;

// Plays whole games through gamecheck::Explore and checks what the report says of endings, picks,
// unreached labels, loops, errors and limits. This helper opens the folder, lints the game and
// hands both the game and the lint report to Explore. The Explore tests read that report directly,
// while the ExploreProgram tests run the built orvex-explore in a shell and look at its exit
// status and output. The demo comes from the build folder, and the small games are written by
// ScriptGame.
gamecheck::ExploreReport ExploreOf(const std::string& folder, const gamecheck::ExploreOptions& options = {}) {
  gamecheck::Game game(folder);
  EXPECT_EQ(game.error(), "");
  const gamecheck::LintReport lint = gamecheck::Lint(game);
  return gamecheck::Explore(game, lint, options);
}

// Points into the report, so the report must outlive the result. Null means the ending was not
// reached, which some tests expect.
const gamecheck::ReachedEnding* Ending(const gamecheck::ExploreReport& report, const std::string& name) {
  for (const auto& e : report.endings) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

TEST(Explore, TheDemoReachesBothEndingsAndTheAnotherStorysWithEveryLabel) {
  const gamecheck::ExploreReport report = ExploreOf(std::string(ORVEX_BINARY_DIR) + "/demo-game");
  const std::string text = gamecheck::FormatExploreText(report);
  ASSERT_NE(Ending(report, "GOOD_END"), nullptr) << text;
  ASSERT_NE(Ending(report, "NORMAL_END"), nullptr) << text;
  const gamecheck::ReachedEnding* another = Ending(report, "ANOTHER_HANABI");
  ASSERT_NE(another, nullptr) << text;
  EXPECT_EQ(another->story, "hanabi");
  // The good ending needs the friendship of both choices.
  ASSERT_EQ(Ending(report, "GOOD_END")->picks.size(), 2u);
  EXPECT_EQ(Ending(report, "GOOD_END")->picks[1].text, "本当にきれいだね");
  EXPECT_TRUE(report.unreached.empty()) << text;
  EXPECT_TRUE(report.errors.empty()) << text;
  EXPECT_TRUE(report.cut.empty()) << text;
  EXPECT_EQ(report.cgRoom, (std::vector<std::string>{"AMRI01_A", "AMRI01_B", "AMRI02", "BREL01", "BREL02", "F4", "F8"}));
}

// An ending that two choices reach is one node of the graph with an edge from each.
TEST(Explore, TheGraphLeadsEveryPathToItsEnding) {
  ScriptGame game;
  game.Script("scenario/start.txt", "S:\n&JUMP(A,LA,B,LB)\nLA:\n&ENDING(SAME)\n&GOTO(FIN)\nLB:\n&ENDING(SAME)\nFIN:\n");
  const gamecheck::ExploreReport report = ExploreOf(game.path());
  ASSERT_EQ(report.endings.size(), 1u) << report.graph;
  std::size_t edges = 0;
  for (std::size_t at = report.graph.find("-> end1;"); at != std::string::npos; at = report.graph.find("-> end1;", at + 1)) ++edges;
  EXPECT_EQ(edges, 2u) << report.graph;
  EXPECT_EQ(report.graph.find("doubleoctagon"), report.graph.rfind("doubleoctagon")) << report.graph;
}

TEST(Explore, ALoopWithACounterIsPlayedInBoundedTimeAndToldOnce) {
  ScriptGame game;
  // A adds 1 to N before each choice. STOP at once leaves N = 1, which is not over 3, and gives
  // FEW. Three times AGAIN makes N = 4, and STOP then gives MANY.
  game.Script("scenario/start.txt",
              "S:\n&PARAMATER(N=0)\nA:\n&PARAMATER(N+1)\n&JUMP(AGAIN,B,STOP,FINAL)\nB:\n&GOTO(A)\n"
              "FINAL:\n&IF(PARAMATER,N,>,3,THEN,GOTO,MANY)\n&ENDING(FEW)\n&GOTO(FIN)\nMANY:\n&ENDING(MANY)\nFIN:\n");
  const gamecheck::ExploreReport report = ExploreOf(game.path());
  const std::string text = gamecheck::FormatExploreText(report);
  // N could grow for ever and make each round look new, so the play has to end by itself and not
  // by a limit.
  EXPECT_TRUE(report.cut.empty()) << text;
  ASSERT_NE(Ending(report, "FEW"), nullptr) << text;
  EXPECT_EQ(Ending(report, "FEW")->picks.size(), 1u) << text;  // STOP at once
  ASSERT_NE(Ending(report, "MANY"), nullptr) << text;
  EXPECT_EQ(Ending(report, "MANY")->picks.size(), 4u) << text;  // AGAIN three times, then STOP
  EXPECT_EQ(report.loops.size(), 1u) << text;
  EXPECT_LT(report.states, 30u) << text;
}

TEST(Explore, ALoopWithoutAChoiceEnds) {
  ScriptGame game;
  // Nothing changes between A and B, so coming back to A can only repeat the same round.
  game.Script("scenario/start.txt", "S:\nA:\n&GOTO(B)\nB:\n&GOTO(A)\n");
  const gamecheck::ExploreReport report = ExploreOf(game.path());
  ASSERT_EQ(report.loops.size(), 1u) << gamecheck::FormatExploreText(report);
  EXPECT_EQ(report.loops[0].to, "START/A");
}

TEST(Explore, UnreachedLabelsErrorPathsAndFileChanges) {
  ScriptGame game;
  game.Script("scenario/start.txt",
              "S:\n&JUMP(ONE,GO,TWO,LOST)\nGO:\n&GOTOTEXT(SECOND:L)\nNEVER:\n&ENDING(NONE)\nLOST:\n&GOTOTEXT(MISSING)\n");
  // The jump enters at L and passes over this file's S. Neither S nor ALSO, after the ending, is
  // expected among the unreached labels below.
  game.Script("scenario/second.txt", "S:\nL:\n&ENDING(DONE)\nALSO:\n");
  const gamecheck::ExploreReport report = ExploreOf(game.path());
  const std::string text = gamecheck::FormatExploreText(report);
  ASSERT_NE(Ending(report, "DONE"), nullptr) << text;
  EXPECT_EQ(Ending(report, "DONE")->picks[0].text, "ONE");
  EXPECT_EQ(Ending(report, "NONE"), nullptr) << text;
  ASSERT_EQ(report.unreached.size(), 1u) << text;
  EXPECT_EQ(report.unreached[0].label, "NEVER");
  EXPECT_EQ(report.unreached[0].file, "scenario/start.txt");
  // Lines count from 1: S, the choice, GO, its jump, then NEVER.
  EXPECT_EQ(report.unreached[0].line, 5);
  ASSERT_EQ(report.errors.size(), 1u) << text;
  EXPECT_NE(report.errors[0].message.find("MISSING"), std::string::npos) << text;
  // An error carries the picks that lead to it, just as an ending does.
  ASSERT_EQ(report.errors[0].picks.size(), 1u);
  EXPECT_EQ(report.errors[0].picks[0].text, "TWO");
}

TEST(Explore, LimitsCutWithAClearMessage) {
  gamecheck::ExploreOptions options;
  options.maxStates = 2;
  const gamecheck::ExploreReport report = ExploreOf(std::string(ORVEX_BINARY_DIR) + "/demo-game", options);
  EXPECT_NE(report.cut.find("--max-states"), std::string::npos) << report.cut;
  // Resets the state limit so that only the step limit can cut the second run.
  options = {};
  options.maxSteps = 10;
  EXPECT_NE(ExploreOf(std::string(ORVEX_BINARY_DIR) + "/demo-game", options).cut.find("--max-steps"), std::string::npos);
}

TEST(ExploreProgram, StatusOutputFormsAndTheGraph) {
  const std::string demo = std::string(ORVEX_BINARY_DIR) + "/demo-game";
  ScriptGame scratch;
  const std::string dot = scratch.path() + "/story.dot";
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-explore") + " --graph " + dot + " " + demo + " > /dev/null"), 0);
  const std::string graph = scratch.folder.Read("story.dot");
  EXPECT_EQ(graph.rfind("digraph story {", 0), 0u);
  EXPECT_NE(graph.find("GOOD_END"), std::string::npos);
  EXPECT_NE(graph.find("本当にきれいだね"), std::string::npos);
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-explore") + " --json " + demo +
                            " | python3 -c 'import json,sys; d=json.load(sys.stdin); "
                            "sys.exit(0 if len(d[\"endings\"])==8 and not d[\"unreachedLabels\"] else 1)'"),
            0);
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-explore") + " --max-states 0 " + demo + " 2> /dev/null"), 2);
}

TEST(ExploreProgram, DamagedGamesFailWithAClearMessage) {
  struct Damage {
    const char* what;
    void (*make)(ScriptGame&);
    const char* expected;
  };
  const Damage kDamages[] = {
      {"truncated container",
       [](ScriptGame& g) {
         g.Packed("scenario/start.OLS", "S:\n" + std::string(4000, 'x') + "\n");
         const std::string bytes = g.folder.Read("scenario/start.OLS");
         g.folder.Write("scenario/start.OLS", bytes.substr(0, bytes.size() / 2));
       },
       "scenario/start.OLS:0: error: the container cannot be inflated"},
      {"binary script", [](ScriptGame& g) { g.folder.Write("scenario/start.txt", std::string("S:\n\0\1\2", 6)); },
       "scenario/start.txt:2: error: binary data"},
      {"runaway macros",
       [](ScriptGame& g) {
         // Each expansion doubles the text: $A becomes two, then four, then eight, without end.
         g.Script("scenario/macro.txt", "MACRO A = $A$A\n");
         g.Script("scenario/start.txt", "S:\n$A\n");
       },
       "scenario/start.txt:2: error: the expansion of '$A' was cut off"},
  };
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    ScriptGame game;
    damage.make(game);
    const std::string err = game.path() + "/err.txt";
    EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-explore") + " " + game.path() + " > /dev/null 2> " + err), 1);
    // The linter must refuse the same game, so both programs agree on what is damaged.
    EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-lint") + " " + game.path() + " > /dev/null"), 1);
    EXPECT_NE(game.folder.Read("err.txt").find(damage.expected), std::string::npos) << game.folder.Read("err.txt");
  }
}

}  // namespace
