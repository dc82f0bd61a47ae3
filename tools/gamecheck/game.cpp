// Opening a game folder for the script tools.
#include "gamecheck/game.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "common/log.h"
#include "common/utilities.h"
#include "platform/filesystem.h"
#include "savedata/anotherstory.h"

namespace gamecheck {

// Makes a game folder the working folder of the process, reads its configuration and lists the
// main story, then the others. A folder that cannot be used leaves a text in error_ and may leave
// settings_ null, so error() has to be asked before the settings or the context. Listing the
// stories overwrites the settings' one another block; Enter therefore loads it anew for the story
// to be played. The destructor goes back to the earlier working folder.
Game::Game(const std::string& folder) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) previousFolder_ = cwd;
  char resolved[PATH_MAX];
  // Resolved before chdir, as a relative name would mean something else afterwards.
  if (realpath(folder.c_str(), resolved) == nullptr || !std::filesystem::is_directory(resolved)) {
    error_ = "'" + folder + "' is not a folder";
    return;
  }
  nativeFolder_ = resolved;
  if (chdir(resolved) != 0) {
    error_ = "cannot enter the game folder '" + folder + "'";
    return;
  }
  if (!FileExists("Orvex.cfg")) {
    error_ = "'" + folder + "' holds no Orvex.cfg";
    return;
  }
  settings_ = std::make_unique<GameSettings>(platform::EnginePath(resolved) + "\\");
  settings_->ReadConfiguration();
  // The tools write no log of the game's, and the story's own temporary names must not meet
  // those of another copy of a tool.
  settings_->author.DebugMode = 0;
  settings_->author.DebugLog2File.clear();
  CLogPane::Instance().SetEcho(false);
  if (ProfileString("Directory", "Tmp").empty()) {
    // mkdtemp writes the final name over the X characters, so the string must be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-tool-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      privateTemp_ = pattern;
      setenv("TMPDIR", privateTemp_.c_str(), 1);
    }
  }

  Story main;
  main.name = "main";
  main.initialFile = settings_->author.InitialFile;
  // Without this test an unset macro file would become the bare scenario folder.
  main.macroFile = settings_->author.MacroFile.empty() ? std::string() : settings_->author.ScenarioDir + settings_->author.MacroFile;
  stories_.push_back(main);

  // Every subfolder of the another-story folder not starting with "." that has its another.cfg.
  if (!settings_->author.AnotherStoryDir.empty() && settings_->author.AnotherStoryDir != "\\") {
    std::error_code ec;
    std::vector<std::string> folders;
    // With ec, a missing folder gives no entries and no exception.
    for (const auto& entry : std::filesystem::directory_iterator(platform::NativePath(settings_->author.AnotherStoryDir), ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory() && !name.empty() && name[0] != '.') folders.push_back(name);
    }
    // Directories are listed in no fixed order; sorting keeps the stories in the same order on
    // every run.
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders) {
      const std::string engineName = platform::EnginePath(name);
      const std::string storyFolder = settings_->author.AnotherStoryDir + engineName + "\\";
      if (!FileExists(storyFolder + "another.cfg")) continue;
      LoadAnotherConfig(settings_->another, storyFolder);
      Story story;
      story.name = name;
      story.folder = storyFolder;
      story.initialFile = settings_->another.AnotherInitialFile;
      story.macroFile = ProfileStringIn(storyFolder + "another.cfg", "Scenario", "MacroFile").empty() ? std::string()
                                                                                                      : settings_->another.AnotherMacroFile;
      story.another = true;
      stories_.push_back(story);
    }
  }
}

Game::~Game() {
  // The settings go before the temporary folder is deleted.
  settings_.reset();
  if (!privateTemp_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(privateTemp_, ec);
    unsetenv("TMPDIR");
  }
  // When the caller's folder has gone meanwhile there is nowhere to go back to.
  if (!previousFolder_.empty()) [[maybe_unused]] const int ignored = chdir(previousFolder_.c_str());
}

void Game::Enter(const Story& story) {
  if (story.another) {
    settings_->another.AnotherStoryActive = 1;
    LoadAnotherConfig(settings_->another, story.folder);
  } else {
    settings_->another.AnotherStoryActive = 0;
  }
}

std::string Game::Shown(std::string_view path) const {
  std::string native = platform::NativePath(path);
  if (native.empty() || native[0] != '/') return native;
  // The closing slash matters: below /games/a, the file /games/a/x.txt becomes x.txt, but
  // /games/ab/x.txt stays whole.
  const std::string prefix = nativeFolder_ + "/";
  if (native.compare(0, prefix.size(), prefix) == 0) return native.substr(prefix.size());
  return native;
}

}  // namespace gamecheck
