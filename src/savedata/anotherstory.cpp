// Reading Another.cfg, building the catalogue and starting an another story.
#include "savedata/anotherstory.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "common/log.h"
#include "common/sjis.h"
#include "common/textlinereader.h"
#include "common/utilities.h"
#include "platform/filesystem.h"
#include "savedata/processorarchive.h"
#include "savedata/storyhost.h"
#include "scenario/phases.h"

namespace {

// TextSize and TotalSize: a string of up to 254 bytes read as a number; empty gives 0.
std::int32_t SizeValue(std::string_view file, const char* key) {
  std::string text = ProfileStringIn(file, "Info", key).substr(0, 254);
  return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

std::string InfoString(std::string_view file, const char* key) {
  return ProfileStringIn(file, "Info", key).substr(0, 1023);
}
}  // namespace

std::int32_t AnotherStoryDate(std::string_view text) {
  constexpr std::string_view kSeparators = ":/. ";
  std::string pieces[3];
  for (int i = 0; i < 3; ++i) {
    if (!GetToken(text, kSeparators, i, pieces[i])) return -1;
  }
  const long year = std::strtol(pieces[0].c_str(), nullptr, 10);
  const long month = std::strtol(pieces[1].c_str(), nullptr, 10);
  const long day = std::strtol(pieces[2].c_str(), nullptr, 10);
  // Checked while the values are still long, before they are narrowed to int. Text that is no
  // number reads as 0 and fails here. The last year allowed is 2037 because 32-bit seconds since
  // 1970 run out in January 2038.
  if (year < 1970 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  // Lets mktime work out whether daylight saving applies on that day; a fixed 0 would move
  // midnight by an hour in summer where it does.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime carries 31 April into May; such a day is no date.
  if (t == -1 || tm.tm_mday != day || t > INT32_MAX) return -1;
  return static_cast<std::int32_t>(t);
}

// On -1 `info` is untouched, and on -2 only nCharacter has changed. strFolder is not filled here,
// since only the caller knows the folder's name.
int ReadAnotherStoryInfo(std::string_view path, AnotherStoryInfo& info) {
  if (!platform::PathExists(path) || platform::IsFolder(path)) return -1;
  info.nCharacter = ProfileIntIn(path, "Info", "Character", -1);
  // -1 is also the default for a missing key, so a file that says Character=-1 counts as having
  // none.
  if (info.nCharacter == -1) return -2;
  info.strTitle = InfoString(path, "Title");
  info.nGenre = ProfileIntIn(path, "Info", "Genre", 0);
  info.strImageBanner = InfoString(path, "ImageBanner");
  info.strHeroineName = InfoString(path, "HeroineName");
  info.nTextSize = SizeValue(path, "TextSize");
  info.strMaker = InfoString(path, "Maker");
  info.strMakerText = InfoString(path, "Maker_Text");
  info.strMakerCG = InfoString(path, "Maker_CG");
  info.strMakerMusic = InfoString(path, "Maker_Music");
  info.nTotalSize = SizeValue(path, "TotalSize");
  const std::string date = InfoString(path, "Date");
  // A bad date does not reject the story: it is kept with tDate = -1, and one without a date gets
  // 0.
  info.tDate = date.empty() ? 0 : AnotherStoryDate(date);
  // Cleared before the file is tried, so a reused `info` cannot keep the lines of another story.
  info.saComment.clear();
  const std::string comment = InfoString(path, "Comment");
  // Comment names a text file beside the catalogue file. The name is checked before it is joined
  // to the folder, and a refused or unopenable file only leaves saComment empty; the result is
  // still 0.
  if (!comment.empty() && !StaysInside(comment)) {
    Log(SJIS("'%s'のComment '%s'はストーリーのフォルダの外を指しているため読み込みません\n"), std::string(path).c_str(),
        comment.c_str());
  } else if (!comment.empty()) {
    if (platform::FilePtr f = platform::OpenFile(FolderPart(path) + comment, "rb")) {
      CTextLineReader reader(f.get(), CTextLineReader::kListFile);
      std::string line;
      while (reader.ReadLine(line)) info.saComment.push_back(line);
      reader.LogBounds(FolderPart(path) + comment);
    }
  }
  return 0;
}

// Reads the catalogue file of each folder again on every call and keeps those that return 0 and
// match `g`. The list behind entries() is refilled in place, so pointers to its earlier elements
// do not survive.
void CAnotherCatalogue::BuildAnotherCatalogue(int g) {
  character = g;
  page = 0;
  entries_.clear();
  const std::string& root = root_;
  std::vector<platform::FolderEntry> folders = platform::ListFolder(root);
  // The file system's order differs between systems; the catalogue is the same everywhere.
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const platform::FolderEntry& e : folders) {
    // Skipping names that begin with a dot also leaves out the "." and ".." entries.
    if (!e.isFolder || e.name.empty() || e.name[0] == '.') continue;
    AnotherStoryInfo info;
    // The root is joined to the folder name as it is, so root_ has to end with a separator
    // already.
    if (ReadAnotherStoryInfo(root + e.name + "\\" + "Another.cfg", info) == 0 && info.nCharacter == g) {
      info.strFolder = e.name;
      entries_.push_back(std::move(info));
    }
  }
}

void LoadAnotherConfig(AnotherStorySettings& another, std::string_view folder) {
  // Set first, because the file name below and most of the paths are built on it.
  another.AnotherBaseDir = EnsureTrailingBackslash(folder);
  const std::string file = another.AnotherBaseDir + "another.cfg";
  // Every place the story names stays inside its own folder; one that leads out is not used.
  const auto value = [&](const char* section, const char* key) {
    // The raw value is checked, before any folder is put in front of it. A refused one becomes an
    // empty string and the remaining keys are still read.
    std::string v = ProfileStringIn(file, section, key);
    if (StaysInside(v)) return v;
    Log(SJIS("'%s'の[%s] %s='%s'はストーリーのフォルダの外を指しているため使いません\n"), file.c_str(), section, key,
        v.c_str());
    return std::string();
  };
  const auto dir = [&](const char* section, const char* key) { return EnsureTrailingBackslash(value(section, key)); };
  // Kept as the bare name, without a folder in front, unlike the paths that follow.
  another.AnotherInitialFile = value("Scenario", "InitialFile");
  another.AnotherScenarioDir = another.AnotherBaseDir + dir("Scenario", "Dir");
  // Built on AnotherScenarioDir, so it has to follow that assignment. An empty MacroFile leaves
  // just the folder here.
  another.AnotherMacroFile = another.AnotherScenarioDir + value("Scenario", "MacroFile");
  another.AnotherGraphicsDir = another.AnotherBaseDir + dir("Graphics", "Dir");
  another.AnotherCharacterDir = another.AnotherBaseDir + dir("Graphics", "CharacterDir");
  another.AnotherBGDir = another.AnotherBaseDir + dir("Graphics", "BGDir");
  another.AnotherEventDir = another.AnotherBaseDir + dir("Graphics", "EventDir");
}

// The buttons and label history of the previous story are dropped first. The settings must be
// loaded before OpenScenario, which is given the initial file they name, and the phase changes
// last, once the scenario has been opened.
void StartAnotherStory(const EngineContext& context, CStoryHost& host, std::string_view folder) {
  host.ClearButtons();
  host.SetPassedLabels({});
  host.SetReloadMacros();
  context.another.AnotherStoryActive = 1;
  LoadAnotherConfig(context.another, context.author.AnotherStoryDir + std::string(folder));
  host.OpenScenario(context.another.AnotherInitialFile, "");
  host.SetPhase(SP_PHASE_SCENARIO);
}
