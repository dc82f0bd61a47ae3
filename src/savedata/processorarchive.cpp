// Writing and reading the processor archive through the processor's state and the display.
#include "savedata/processorarchive.h"

#include <cctype>

#include "common/utilities.h"
#include "savedata/archive.h"
#include "savedata/storyhost.h"

namespace {
using Setting = std::string AnotherStorySettings::*;
// This order is the file format: the settings are written in it, and SavedStory::another and
// kAnotherSettingNames are indexed by it. All three have to change together.
constexpr std::array<Setting, 7> kAnotherSettings = {
    &AnotherStorySettings::AnotherGraphicsDir, &AnotherStorySettings::AnotherCharacterDir,
    &AnotherStorySettings::AnotherBGDir,       &AnotherStorySettings::AnotherEventDir,
    &AnotherStorySettings::AnotherInitialFile, &AnotherStorySettings::AnotherScenarioDir,
    &AnotherStorySettings::AnotherMacroFile};

bool StartsWithFolder(std::string_view s, std::string_view folder) {
  // An empty folder would otherwise count as the start of every string.
  if (folder.size() <= 1 || s.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(folder[i]);
    // Only ASCII letters match regardless of case. Bytes from 0x80 up must be equal, so the
    // locale's tolower cannot alter part of a two-byte character.
    if (a != b && !(a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b))) return false;
  }
  return true;
}

// A saved setting may be relative to the game folder or lie below the game folder or the root.
bool SettingStaysInside(std::string_view s, std::string_view anotherStoryDir) {
  for (const std::string& root : {SettingFolder(anotherStoryDir), ModuleDirectory()}) {
    if (StartsWithFolder(s, root)) return StaysInside(s.substr(root.size()));
  }
  return StaysInside(s);
}
}  // namespace

const std::array<const char*, 7> kAnotherSettingNames = {"AnotherGraphicsDir", "AnotherCharacterDir",
                                                         "AnotherBGDir",       "AnotherEventDir",
                                                         "AnotherInitialFile", "AnotherScenarioDir",
                                                         "AnotherMacroFile"};

// ReadProcessorArchive takes the parts back in exactly this order.
void WriteProcessorArchive(CArchiveWriter& ar, CStoryHost& host, const AnotherStorySettings& another) {
  WriteProcessorSettings(ar, another);
  ar.WriteStringList(host.PassedLabels().names());
  WriteProcessorState(ar, host);
}

void WriteProcessorSettings(CArchiveWriter& ar, const AnotherStorySettings& another) {
  for (Setting s : kAnotherSettings) ar.WriteString(another.*s);
}

void WriteProcessorState(CArchiveWriter& ar, CStoryHost& host) {
  ar.WriteString(host.EventPictureName());
  const auto& params = host.Params().params();
  ar.WriteCount(params.size());
  for (const ScenarioParam& p : params) {
    ar.WriteString(p.strName);
    ar.WriteInt32(p.nValue);
  }
  // The display writes this record itself, but ReadProcessorArchive parses it with
  // SavedScene::Read, so the two layouts must agree.
  host.Scene().SerializeScene(ar);
  ar.WriteInt32(host.MusicTrack());
}

// Fills a separate SavedStory and touches no host, so a throw halfway leaves the running story
// alone.
SavedStory ReadProcessorArchive(CArchiveReader& ar) {
  SavedStory story;
  for (std::string& s : story.another) s = ar.ReadString();
  story.passedLabels = ar.ReadStringList();
  story.eventPictureName = ar.ReadString();
  // A parameter takes at least 5 bytes: one for an empty name's length and four for the value.
  // With 499 bytes left, a count of 100 is refused.
  story.params.resize(ar.ReadCount(5));
  for (ScenarioParam& p : story.params) {
    p.strName = ar.ReadString();
    p.nValue = ar.ReadInt32();
  }
  // Counted from the start of the reader's data, which need not be where this archive begins.
  story.sceneOffset = ar.position();
  story.scene = SavedScene::Read(ar);
  story.sceneLength = ar.position() - story.sceneOffset;
  story.musicTrack = ar.ReadInt32();
  return story;
}

std::string FindEscapingPath(const SavedStory& story, std::string_view anotherStoryDir) {
  for (const std::string& s : story.another) {
    if (!SettingStaysInside(s, anotherStoryDir)) return s;
  }
  // Only the newest label is looked at. The part before its first '/' is taken as the scenario's
  // path, so "sub\x.txt/S" is checked as "sub\x.txt"; a label without a slash is not checked.
  if (!story.passedLabels.empty()) {
    const std::string& last = story.passedLabels.back();
    const std::size_t slash = last.find('/');
    if (slash != std::string::npos && !StaysInside(std::string_view(last).substr(0, slash))) {
      return last.substr(0, slash);
    }
  }
  return {};
}
