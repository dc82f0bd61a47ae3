// --scenario: a story started straight away at a chosen file and label.
#pragma once

#include <string_view>

class CScenarioProcessor;
struct AnotherStorySettings;

// What the title screen's start does, for any scenario file: macros reloaded, another-story mode
// off, the file opened at the label ("S" when empty) and the story phase entered (also after a
// failure, as the title does). The result of OpenScenario: 0 started, negative otherwise.
int StartStoryAtOnce(CScenarioProcessor& processor, AnotherStorySettings& another, std::string_view name,
                     std::string_view label);
