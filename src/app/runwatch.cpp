// The words for a stalled or runaway headless run.
#include "app/runwatch.h"

#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "scenario/scenarioprocessor.h"

// Puts the state of a run into words by reading the processor and changing nothing. DescribeWait
// picks a sentence by program phase and, within the story, by display phase; StoryPlace supplies
// the position from the last passed label.
std::string StoryPlace(const CScenarioProcessor& processor) {
  const auto& labels = processor.passedLabels().names();
  return labels.empty() ? "before any label" : "after " + platform::cp932::ToUtf8(labels.back());
}

std::string DescribeWait(const CScenarioProcessor& processor) {
  const std::string place = StoryPlace(processor);
  switch (processor.phase()) {
    case SP_PHASE_SCENARIO:
      // Tested before the display phase, because without an open file a click or choice would be
      // the wrong reason to report.
      if (!processor.scriptOpen()) return "the story stopped " + place + ": no scenario file is open";
      switch (processor.displayPhase()) {
        case VC_PHASE_WAIT_CLICK:
          return "the story waits for a click " + place;
        case VC_PHASE_CHOICE:
          return "the story waits for a choice " + place;
        case VC_PHASE_HIDDEN:
          return "the hidden message window waits for a click " + place;
        case VC_PHASE_MENU:
          return "the game menu waits for the player " + place;
        default:
          return "the story has nothing more to do " + place;
      }
    case SP_PHASE_LOGO:
      return "the start-up screen waits for the player";
    case SP_PHASE_OPENING_MOVIE:
      return "the opening movie waits for its end";
    case SP_PHASE_TITLE:
      return "the title screen waits for the player";
    default:
      // Phases without words of their own are reported by number.
      return "the screen of phase " + std::to_string(processor.phase()) + " waits for the player";
  }
}
