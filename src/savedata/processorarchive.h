// The processor archive of slot files and the snapshot: the another-story settings, the label
// history, the event picture, the parameters, the scene record and the music track.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "savedata/scenerecord.h"
#include "scenario/parameters.h"

class CArchiveReader;
class CArchiveWriter;
class CStoryHost;

// A processor archive as read from a file, before any of it is restored.
struct SavedStory {
  // AnotherGraphicsDir, AnotherCharacterDir, AnotherBGDir, AnotherEventDir, AnotherInitialFile,
  // AnotherScenarioDir, AnotherMacroFile.
  std::array<std::string, 7> another;
  std::vector<std::string> passedLabels;
  std::string eventPictureName;
  std::vector<ScenarioParam> params;
  SavedScene scene;
  // Where the scene record lies in the archive, to hand its bytes to the display.
  std::size_t sceneOffset = 0;
  std::size_t sceneLength = 0;
  std::int32_t musicTrack = -1;
};

// The names of the seven settings, in archive order.
extern const std::array<const char*, 7> kAnotherSettingNames;

// Appends the processor archive of the current state, with the seven settings of `another`.
void WriteProcessorArchive(CArchiveWriter& ar, CStoryHost& host, const AnotherStorySettings& another);
// Its parts before and after the label history's string list: the seven settings; the event
// picture, parameters, scene record and music track.
void WriteProcessorSettings(CArchiveWriter& ar, const AnotherStorySettings& another);
void WriteProcessorState(CArchiveWriter& ar, CStoryHost& host);
// Reads one processor archive; bytes after it are ignored. Throws CArchiveError.
SavedStory ReadProcessorArchive(CArchiveReader& ar);

// The first place in the story that would reach outside the game folder or the another-story
// root `anotherStoryDir` (a setting or the scenario to resume naming an absolute path or climbing
// out with ".."), or empty when there is none.
std::string FindEscapingPath(const SavedStory& story, std::string_view anotherStoryDir);
