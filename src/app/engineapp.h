// The application object: start-up, shutdown and the configuration every other part reads.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/singleinstance.h"

class CScenarioProcessor;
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
  // "Orvex_" + name; a name already registered is returned as it is.
  static std::string RegisterEngineWindowClass(std::string_view name);

  platform::Backend& backend() const { return backend_; }
  CScenarioProcessor* processor() const { return processor_.get(); }
  CVideoController* display() const { return display_.get(); }
  CSoundManager* soundManager() const { return sound_.get(); }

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

  platform::Backend& backend_;
  bool debugOverride_ = false;
  std::unique_ptr<platform::SingleInstance> instance_;
  // The processor and the windows it works with, made in the order the processor expects them
  // and destroyed in reverse after the loop.
  std::unique_ptr<CScenarioProcessor> processor_;
  std::unique_ptr<CVideoController> display_;
  std::unique_ptr<CSoundManager> sound_;
  std::unique_ptr<CProcessorStoryHost> storyHost_;
  std::unique_ptr<CUserData> userData_;
  std::unique_ptr<CParamaterViewerWindow> viewerWindow_;
};

// The one application object of the running program (set while a CEngineApp exists).
CEngineApp& theApp();
bool HaveApp();
