// Engine objects need nothing but the settings and a backend they are handed: no game folder,
// no application object, no log.
#include <gtest/gtest.h>

#include "common/enginecontext.h"
#include "display/videocontroller.h"
#include "platform/null/nullbackend.h"
#include "platform/null/nullwindowsurface.h"
#include "scenario/scenarioprocessor.h"
#include "sound/soundmanager.h"

TEST(EngineContext, ProcessorDisplayAndSoundManagerTakeWhatTheyAreHanded) {
  Settings settings;
  settings.author.SubSystemName = "Handed";
  settings.player.WindowPosX = 40;
  platform::NullBackend backend;
  const EngineContext context = MakeEngineContext(settings, backend);
  CScenarioProcessor processor(context);
  CVideoController display(context);
  ASSERT_EQ(display.Create(processor), 1);
  EXPECT_EQ(static_cast<platform::NullWindowSurface&>(display.surface()).title(), "Handed");
  CSoundManager sound(context, &processor, &display);
  ASSERT_EQ(sound.Create(), 1);
  // The display writes the player's window position back into the preferences it was handed.
  CRect rect{0, 0, 640, 480};
  display.FitWindowToScreen(rect, 1920, 1080);
  EXPECT_EQ(rect.left, 40);
  settings.player.WindowPosX = 5000;
  rect = {0, 0, 640, 480};
  display.FitWindowToScreen(rect, 1920, 1080);
  EXPECT_EQ(settings.player.WindowPosX, 1280);
  sound.DestroyWindow();
  display.DestroyWindow();
}
