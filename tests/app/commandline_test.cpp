// The orvex program's options: each one alone and in combination, and the refused forms.
#include <gtest/gtest.h>

#include "app/commandline.h"

namespace {

// Gives argument lists to ParseCommandLine and checks the CommandLine that comes back, whose error
// text is empty when the arguments are accepted. Accepted forms are compared field by field.
// Refused forms sit in a table of Case rows that name just a piece of the message, so the wording
// around it can change without breaking the test.
struct Case {
  std::vector<std::string> args;
  std::string error;  // a part of the expected error text; empty: accepted
};

TEST(CommandLine, AuthorOptionsAreParsed) {
  // Mixes both ways to give a value, as the next word and after "=", and ends with the game
  // folder, which has no option name.
  const CommandLine cl = ParseCommandLine({"--headless", "--scenario", "start:ROUTE_A", "--autoplay=42",
                                           "--screenshot=out/shot.PNG", "--input", "clicks.txt", "game"});
  EXPECT_EQ(cl.error, "");
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.scenario, "start");
  EXPECT_EQ(cl.scenarioLabel, "ROUTE_A");
  EXPECT_TRUE(cl.autoplay);
  EXPECT_EQ(cl.autoplaySeed, 42u);
  EXPECT_EQ(cl.screenshot, "out/shot.PNG");
  EXPECT_EQ(cl.inputScript, "clicks.txt");
  EXPECT_EQ(cl.gameDir, "game");

  const CommandLine plain = ParseCommandLine({"--autoplay", "--scenario=START"});
  EXPECT_EQ(plain.error, "");
  EXPECT_TRUE(plain.autoplay);
  // The seed is optional: a bare --autoplay leaves it unset, which is not the same as seed 0.
  EXPECT_FALSE(plain.autoplaySeed);
  EXPECT_EQ(plain.scenario, "START");
  EXPECT_EQ(plain.scenarioLabel, "");
  // A word after --autoplay is the game folder, not a seed.
  EXPECT_EQ(ParseCommandLine({"--autoplay", "7"}).gameDir, "7");
  // The largest 32-bit value is still a seed; 4294967296, one more, is among the refused forms.
  EXPECT_EQ(ParseCommandLine({"--autoplay=4294967295"}).autoplaySeed, 4294967295u);
  // The label after the colon may be empty, but the scenario name before it may not.
  EXPECT_EQ(ParseCommandLine({"--scenario", "A:"}).scenarioLabel, "");
}

TEST(CommandLine, RefusedForms) {
  const Case cases[] = {
      {{"--scenario"}, "--scenario needs a value"},
      {{"--scenario", ""}, "needs a scenario name"},
      {{"--scenario", ":LABEL"}, "needs a scenario name"},
      {{"--autoplay="}, "needs a seed"},
      {{"--autoplay=-1"}, "needs a seed"},
      {{"--autoplay=4294967296"}, "needs a seed"},
      {{"--autoplay=12x"}, "needs a seed"},
      {{"--screenshot", "shot.jpg"}, "ending in .png"},
      {{"--screenshot", ".png"}, "ending in .png"},
      {{"--screenshot", "dir/.png"}, "ending in .png"},
      {{"--screenshot"}, "needs a value"},
      {{"--input"}, "needs a value"},
      {{"--input="}, "needs a file name"},
      {{"--autoplayx"}, "unknown option"},
      {{"--scenario", "START", "a", "b"}, "more than one game folder"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_NE(cl.error.find(c.error), std::string::npos) << c.args[0] << " gave '" << cl.error << "'";
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = CommandLineUsage();
  for (const char* option : {"--headless", "--run-for", "--scenario", "--autoplay", "--screenshot", "--input",
                             "--debug", "--version", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
