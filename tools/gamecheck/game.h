// A game folder opened for the script tools: the engine's configuration read from it, its stories
// (the main one and every another story) and the engine's settings switched story by story.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "platform/null/nullbackend.h"

namespace gamecheck {

struct Story {
  std::string name;         // "main", or the another story's folder name
  std::string folder;       // the another story's folder (engine path); empty for the main story
  std::string initialFile;  // the scenario the story starts in (at label S)
  std::string macroFile;    // its macro file (engine path), empty when none is set
  bool another = false;
};

class Game {
 public:
  // Enters `folder` (the working folder is given back at destruction), as the player does, and
  // reads its Orvex.cfg. Temporary files go to a private folder unless the game names one.
  explicit Game(const std::string& folder);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Why the folder cannot be used; empty when it can.
  const std::string& error() const { return error_; }
  const std::vector<Story>& stories() const { return stories_; }
  // Sets the engine's settings for reading and playing `story`'s files.
  void Enter(const Story& story);

  // `path` as messages show it: the real file's name below the game folder, with "/".
  std::string Shown(std::string_view path) const;

  platform::NullBackend& backend() { return backend_; }
  // The game's settings, switched story by story, and the context engine objects are made with.
  Settings& settings() { return *settings_; }
  EngineContext context() { return MakeEngineContext(*settings_, backend_); }

 private:
  platform::NullBackend backend_;
  std::unique_ptr<GameSettings> settings_;
  std::vector<Story> stories_;
  std::string error_;
  std::string previousFolder_;
  std::string nativeFolder_;
  std::string privateTemp_;
};

}  // namespace gamecheck
