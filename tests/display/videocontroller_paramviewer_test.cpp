// The parameter viewer's window: its list follows the viewer's rows once a second.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>

#include "common/sjis.h"
#include "display/paramviewerwindow.h"
#include "scenario/parameters.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "support/testgame.h"

// Drives the parameter viewer's window against a real processor and viewer on the test backend's
// virtual clock. Parameters set on the processor reach the viewer's rows through a refresh
// message, and the window turns those rows into text lines when its timer fires or when Refresh is
// called. The window asks a callback for the viewer instead of holding one, so the viewer may
// disappear first.
TEST(ParamViewerWindowTest, ListsTheRowsOnceASecondInDebugMode) {
  testing_support::TestGame game("[Debug]\r\nDebugMode=1\r\n");
  platform::MessageQueue& queue = game.backend.queue();
  CScenarioProcessor processor(game.context());
  CParamaterViewer viewer(queue, processor);
  CParamaterViewerWindow window(queue, game.settings.author.IsDebugMode(), [&] { return &viewer; });
  window.SetEcho(false);
  EXPECT_TRUE(window.visible());
  ASSERT_EQ(window.lines().size(), 1u);
  EXPECT_EQ(window.lines()[0], SjisFromUtf8("パラメータ名    数値"));

  processor.params().SetParam("LOVE", 5);
  viewer.SendMessage(WM_PV_REFRESH);
  EXPECT_EQ(window.lines().size(), 1u);
  // The condition never holds, so the loop runs for the full 1,000,000 microseconds and the
  // one-second timer falls due.
  queue.RunUntil([] { return false; }, 1000 * 1000);
  ASSERT_EQ(window.lines().size(), viewer.rows().size() + 1);
  auto has = [&](const std::string& line) {
    return std::find(window.lines().begin(), window.lines().end(), line) != window.lines().end();
  };
  // Values start at column 16: the 4 letters of LOVE are followed by 12 spaces, the 8 characters
  // of SP_Phase by 8.
  EXPECT_TRUE(has("LOVE            5"));
  EXPECT_TRUE(has("SP_Phase        0"));
  // Refresh returns true only if the lines changed.
  EXPECT_FALSE(window.Refresh());
  viewer.SetRow("LOVE", "6");
  EXPECT_TRUE(window.Refresh());
  EXPECT_TRUE(has("LOVE            6"));
}

TEST(ParamViewerWindowTest, HiddenOutsideDebugMode) {
  testing_support::TestGame game;
  CScenarioProcessor processor(game.context());
  CParamaterViewer viewer(game.backend.queue(), processor);
  CParamaterViewerWindow window(game.backend.queue(), game.settings.author.IsDebugMode(), [&] { return &viewer; });
  EXPECT_FALSE(window.visible());
}

// The processor lets its viewer go when it closes, while the window's timer still runs.
TEST(ParamViewerWindowTest, OutlivesItsViewer) {
  testing_support::TestGame game;
  CScenarioProcessor processor(game.context());
  auto viewer = std::make_unique<CParamaterViewer>(game.backend.queue(), processor);
  CParamaterViewerWindow window(game.backend.queue(), game.settings.author.IsDebugMode(), [&] { return viewer.get(); });
  viewer->SetRow("LOVE", "6");
  EXPECT_TRUE(window.Refresh());
  const std::vector<std::string> shown = window.lines();
  // The callback reads the unique_ptr by reference, so from here it returns null and the window
  // must keep its last lines.
  viewer.reset();
  game.backend.virtualClock().AdvanceMicros(3'000'000);
  game.backend.queue().PumpPending();
  EXPECT_FALSE(window.Refresh());
  EXPECT_EQ(window.lines(), shown);
}
