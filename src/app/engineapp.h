// The application object: start-up, shutdown and the configuration every other part reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/singleinstance.h"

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

  void ReadConfiguration();
  void WriteConfiguration();
  // Fills the eight another-story fields from `folder` + "another.cfg".
  void LoadAnotherConfig(std::string_view folder);
  bool IsDebugMode() const { return DebugMode != 0; }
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
  // "Orvex_" + name; a name already registered is returned as it is.
  static std::string RegisterEngineWindowClass(std::string_view name);

  platform::Backend& backend() const { return backend_; }
  CScenarioProcessor* processor() const { return processor_.get(); }
  CVideoController* display() const { return display_.get(); }
  CSoundManager* soundManager() const { return sound_.get(); }
  CScreenDispatcher* screens() const { return screens_.get(); }
  CGameFlowHandler* gameFlow() const { return gameFlow_.get(); }
  CAutoPlayer* autoplayer() const { return autoplayer_.get(); }

  // ---- configuration fields, in the order Orvex.cfg fills them ----
  std::string SubSystemName;
  std::string SaveDir;
  int UserDataCompress = 1;
  int MessageSpeedSetting = 3;
  int BaseMsgSpeed = 15;
  int MMXDisable = 0;
  int DebugMode = 0;
  int ProcTextOutput = 0;
  int MessageNoWait = 0;
  std::string DebugLog2File;
  std::string GraphicsDir;
  std::string CharacterDir;
  std::string BGDir;
  std::string EventDir;
  int DisplayMode = 0;
  std::string OpeningMovie;
  std::string FontFace;
  int WindowPosX = 0;
  int WindowPosY = 0;
  int UseActiveMovie = 1;
  int UseDirectDraw = 0;
  // MiB of decoded pictures the display keeps for showing again; 0 keeps none.
  int PictureCacheSize = 64;
  std::string InitialFile;
  std::string ScenarioDir;
  std::string MacroFile;
  std::array<std::string, 10> Names;
  std::string SoundDir;
  std::string MusicTrackList;
  std::string CDDrive;
  int CDPlay = 1;
  int MIDIPlay = 1;
  int WAVEPlay = 1;
  int UseASPI = 0;
  std::string AnotherStoryDir;
  std::string AnotherBaseDir;
  std::string AnotherInitialFile;
  std::string AnotherScenarioDir;
  std::string AnotherMacroFile;
  std::string AnotherGraphicsDir;
  std::string AnotherCharacterDir;
  std::string AnotherBGDir;
  std::string AnotherEventDir;
  int AnotherStoryActive = 0;

 private:
  // Makes the processor, the display window, the sound manager and the save-data link; 1 on success.
  int CreateWindows();
  void DestroyWindows();
  // Files that runs killed half-way left behind: stale run folders and unfinished replacements.
  void RemoveLeftovers();

  platform::Backend& backend_;
  bool debugOverride_ = false;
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
};

// The one application object of the running program (set while a CEngineApp exists).
CEngineApp& theApp();
bool HaveApp();
