// Starting a story without the title screen.
#include "app/storystart.h"

#include "app/engineapp.h"
#include "scenario/scenarioprocessor.h"

int StartStoryAtOnce(CScenarioProcessor& processor, std::string_view name, std::string_view label) {
  processor.SetReloadMacros(1);
  theApp().AnotherStoryActive = 0;
  const int result = processor.OpenScenario(name, label);
  processor.SetPhase(SP_PHASE_SCENARIO);
  return result;
}
