// What a headless run that nothing more can move was waiting for, in words for the terminal.
#pragma once

#include <string>

class CScenarioProcessor;

// "the story waits for a click after START/L2", "the story stopped after START/L2: no scenario
// file is open", "the title screen waits for the player", …
std::string DescribeWait(const CScenarioProcessor& processor);
// Where the story is: "after START/L2" (the last label passed, as UTF-8), or "before any label".
std::string StoryPlace(const CScenarioProcessor& processor);
