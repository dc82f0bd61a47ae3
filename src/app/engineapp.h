// The application object: start-up, shutdown, the settings of the run, and the engine objects it
// makes and wires together.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "platform/backend.h"
#include "platform/singleinstance.h"
#include "scenario/readrecord.h"

class CAutoPlayer;
class CGameFlowHandler;
class CScenarioProcessor;
class CScreenDispatcher;
class CVideoController;
class CSoundManager;
class CParamaterViewerWindow;
class CProcessorStoryHost;
class CUserData;

class CEngineApp {
 public:
  // `gameFolder` is an engine path ending in '\'; it stands in for the program's own folder.
  CEngineApp(platform::Backend& backend, std::string gameFolder);
  ~CEngineApp();
  CEngineApp(const CEngineApp&) = delete;
  CEngineApp& operator=(const CEngineApp&) = delete;

  // Start-up in its order; false ends the program at once (a second copy, or no main window).
  bool InitInstance();
  // After a false InitInstance: whether another copy already plays this game folder.
  bool AnotherCopyRunning() const { return instance_ && !instance_->IsFirst(); }
  // Shutdown after the main window is gone: preferences back to Orvex.cfg. Returns the exit code.
  int ExitInstance();

  // Orvex.cfg into settings() (the profile of the program from then on), and the preferences
  // back into it; the comforts from and (when changed) back into their per-user file.
  void ReadConfiguration();
  void WriteConfiguration();
  bool IsDebugMode() const { return settings_.author.IsDebugMode(); }
  // --debug: DebugMode is on whatever Orvex.cfg says (the other [Debug] keys are then read).
  void ForceDebugMode() { debugOverride_ = true; }
  // --scenario: the story starts at once in that file and label instead of at the logo or title,
  // as the title's start would. Given before InitInstance; startResult() then holds the opener's
  // result (0 started).
  void StartStoryAtOnce(std::string name, std::string label);
  int startResult() const { return startResult_; }
  // --autoplay: a self-playing display stands between the processor and the real one from the
  // first phase on (the seed picks choices at random). Given before InitInstance.
  void Autoplay(std::optional<std::uint32_t> seed);

  platform::Backend& backend() const { return backend_; }
  CScenarioProcessor* processor() const { return processor_.get(); }
  CVideoController* display() const { return display_.get(); }
  CSoundManager* soundManager() const { return sound_.get(); }
  CScreenDispatcher* screens() const { return screens_.get(); }
  CGameFlowHandler* gameFlow() const { return gameFlow_.get(); }
  CAutoPlayer* autoplayer() const { return autoplayer_.get(); }
  platform::TextWindow* logWindow() const { return logWindow_.get(); }
  const CReadRecord& readRecord() const { return readRecord_; }

  // The settings of this run, and the context every engine object is made with.
  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  const EngineContext& context() const { return context_; }

 private:
  // Makes the processor, the display window, the sound manager and the save-data link; 1 on success.
  int CreateWindows();
  void DestroyWindows();
  // Files that runs killed half-way left behind: stale run folders and unfinished replacements.
  void RemoveLeftovers();
  // Where this run's files go: an Orvex.cfg that cannot be read is never rewritten; a game folder
  // that cannot be written sends saves, preferences and the log to the user's data folder for
  // the game (whose preferences then count over the game's own).
  void PlaceWrittenFiles();
  // The comforts into their per-user file when they differ from what it holds.
  void WriteComforts();

  platform::Backend& backend_;
  GameSettings settings_;
  const EngineContext context_;
  bool debugOverride_ = false;
  // Why Orvex.cfg is not rewritten at the end; empty when it is.
  std::string profileProblem_;
  // The file the preferences are written back into, when it is not Orvex.cfg.
  std::string preferencesFile_;
  // The text blocks seen in any play of this game, kept in the user's data folder for the game.
  CReadRecord readRecord_;
  // The comforts' file (empty when there is no config folder) and what it holds.
  std::string comfortsFile_;
  PlayerComforts comfortsAsRead_;
  std::optional<std::pair<std::string, std::string>> startStory_;
  int startResult_ = 0;
  bool autoplay_ = false;
  std::optional<std::uint32_t> autoplaySeed_;
  std::unique_ptr<platform::SingleInstance> instance_;
  // The processor and the windows it works with, made in the order the processor expects them
  // and destroyed in reverse after the loop.
  std::unique_ptr<CScenarioProcessor> processor_;
  std::unique_ptr<CVideoController> display_;
  std::unique_ptr<CSoundManager> sound_;
  std::unique_ptr<CProcessorStoryHost> storyHost_;
  std::unique_ptr<CUserData> userData_;
  std::unique_ptr<CScreenDispatcher> screens_;
  std::unique_ptr<CGameFlowHandler> gameFlow_;
  std::unique_ptr<CAutoPlayer> autoplayer_;
  std::unique_ptr<CParamaterViewerWindow> viewerWindow_;
  // The processor window's log pane in debug mode, as a window of its own.
  std::unique_ptr<platform::TextWindow> logWindow_;
};
