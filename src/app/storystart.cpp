// Starting a story without the title screen.
#include "app/storystart.h"

#include "scenario/scenarioprocessor.h"

// Prepares the macro reload and another-story flag before opening the file, and keeps the opener's
// result across the phase change.
int StartStoryAtOnce(CScenarioProcessor& processor, AnotherStorySettings& another, std::string_view name,
                     std::string_view label) {
  processor.SetReloadMacros(1);
  another.AnotherStoryActive = 0;
  const int result = processor.OpenScenario(name, label);
  processor.SetPhase(SP_PHASE_SCENARIO);
  return result;
}
