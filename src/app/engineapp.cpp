// Start-up, shutdown and the configuration file.
#include "app/engineapp.h"

#include <algorithm>
#include <functional>

#include "app/autoplayer.h"
#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/paramviewerwindow.h"
#include "display/videocontroller.h"
#include "platform/filesystem.h"
#include "platform/messages.h"
#include "platform/runfolder.h"
#include "savedata/processorarchive.h"
#include "savedata/processorstoryhost.h"
#include "savedata/userdata.h"
#include "scenario/gameflowhandler.h"
#include "scenario/scenarioprocessor.h"
#include "screens/screendispatcher.h"
#include "sound/soundmanager.h"

namespace {
CEngineApp* currentApp = nullptr;
}  // namespace

CEngineApp& theApp() { return *currentApp; }
bool HaveApp() { return currentApp != nullptr; }

CEngineApp::CEngineApp(platform::Backend& backend, std::string gameFolder) : backend_(backend) {
  SetModuleDirectory(gameFolder);
  currentApp = this;
  SetLogSettings(&DebugMode, &DebugLog2File);
}

CEngineApp::~CEngineApp() {
  DestroyWindows();
  platform::RemoveRunFolders();
  instance_.reset();
  if (currentApp == this) {
    currentApp = nullptr;
    SetLogSettings(nullptr, nullptr);
  }
}

bool CEngineApp::InitInstance() {
  // One copy per game folder: a second one hands the focus to the first and ends untouched.
  instance_ = std::make_unique<platform::SingleInstance>(
      RegisterEngineWindowClass("ScenarioProcessor") + "|" + platform::AbsoluteNativePath(ModuleDirectory()),
      [this] { backend_.BringToFront(); });
  if (!instance_->IsFirst()) return false;
  // The boxes of both backends are white on black already, and nothing here needs COM.
  ReadConfiguration();
  RemoveLeftovers();
  if (CreateWindows() != 1) {
    backend_.boxes().Show(SJIS("メインウィンドウの作成に失敗しました。プログラムを終了します。"), SubSystemName,
                          platform::MB_OK | platform::MB_ICONERROR);
    DestroyWindows();
    return false;
  }
  return true;
}

int CEngineApp::CreateWindows() {
  platform::MessageQueue& queue = backend_.queue();
  processor_ = std::make_unique<CScenarioProcessor>(queue);
  // The processor makes the display and the sound manager while it is created: after its version
  // line opens the log, before it enters its first phase, which it announces to the display.
  const auto createWindows = [this, &queue] {
    display_ = std::make_unique<CVideoController>(queue);
    if (display_->Create(*processor_) != 1) return 0;
    sound_ = std::make_unique<CSoundManager>(processor_.get(), display_.get(), &display_->surface());
    if (sound_->Create() != 1) return 0;
    storyHost_ = std::make_unique<CProcessorStoryHost>(*processor_, *display_, sound_.get(), [this] {
      if (screens_) screens_->ClearButtons();
    });
    userData_ = std::make_unique<CUserData>(*storyHost_);
    screens_ = std::make_unique<CScreenDispatcher>(*display_, *processor_, *userData_);
    gameFlow_ = std::make_unique<CGameFlowHandler>(*processor_, *screens_, *userData_);
    display_->SetAliasTable(&processor_->macros());
    display_->SetPictureCacheLimit(static_cast<std::size_t>(PictureCacheSize) << 20);
    processor_->SetDisplay(display_.get());
    if (autoplay_) {
      autoplayer_ = std::make_unique<CAutoPlayer>(*display_, *processor_, autoplaySeed_);
      processor_->SetDisplay(autoplayer_.get());
    }
    processor_->SetMusicControl(sound_.get());
    processor_->SetUserData(userData_.get());
    processor_->SetGameFlow(gameFlow_.get());
    return 1;
  };
  std::function<void()> enterFirstPhase;
  if (startStory_) {
    enterFirstPhase = [this] {
      startResult_ = CGameFlowHandler::StartStory(*processor_, startStory_->first, startStory_->second);
      processor_->SetPhase(SP_PHASE_SCENARIO);
    };
  }
  if (processor_->Create(createWindows, enterFirstPhase) != 1) return 0;
  CScenarioProcessor* processor = processor_.get();
  viewerWindow_ = std::make_unique<CParamaterViewerWindow>(queue, [processor] { return processor->paramViewer(); });
  return 1;
}

void CEngineApp::StartStoryAtOnce(std::string name, std::string label) {
  startStory_.emplace(std::move(name), std::move(label));
}

void CEngineApp::Autoplay(std::optional<std::uint32_t> seed) {
  autoplay_ = true;
  autoplaySeed_ = seed;
}

void CEngineApp::RemoveLeftovers() {
  // Only this copy plays the folder now, so a replacement of its files still lying beside them
  // was cut short by a killed run; the temporary folders of ended runs go as well.
  platform::RemoveStaleRunFolders(TempDirectory());
  const std::string profileLeftover = ProfilePath() + ".new";
  if (FileExists(profileLeftover)) platform::DeleteFile(profileLeftover);
  for (const platform::FolderEntry& e : platform::ListFolder(SaveDir)) {
    if (!e.isFolder && e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".new") == 0) {
      platform::DeleteFile(SaveDir + e.name);
    }
  }
}

void CEngineApp::DestroyWindows() {
  // The processor window goes first (an application torn down without a close still saves the
  // system data); its windows go before the object.
  viewerWindow_.reset();
  if (processor_) {
    processor_->DestroyWindow();
    processor_->SetGameFlow(nullptr);
    processor_->SetDisplay(nullptr);
  }
  gameFlow_.reset();
  screens_.reset();
  autoplayer_.reset();
  sound_.reset();
  display_.reset();
  userData_.reset();
  storyHost_.reset();
  processor_.reset();
}

int CEngineApp::ExitInstance() {
  DestroyWindows();
  WriteConfiguration();
  return backend_.queue().ExitCode();
}

void CEngineApp::ReadConfiguration() {
  SetProfilePath(ModuleDirectory() + "Orvex.cfg");
  SubSystemName = ProfileString("System", "SubSystemName");
  SaveDir = EnsureTrailingBackslash(ProfileString("System", "SaveDir"));
  BaseMsgSpeed = std::clamp(ProfileNumber("System", "BaseMsgSpeed", 15), 1, 200);
  MessageSpeedSetting = std::clamp(ProfileNumber("System", "MessageSpeedSetting", 3), 1, 5);
  UserDataCompress = ProfileInt("System", "UserDataCompress", 1);
  MMXDisable = ProfileInt("System", "MMXDisable", 0);
  for (int i = 1; i <= 9; ++i) Names[static_cast<std::size_t>(i)] = ProfileString("System", "Name" + std::to_string(i));

  InitialFile = ProfileString("Scenario", "InitialFile");
  ScenarioDir = EnsureTrailingBackslash(ProfileString("Scenario", "Dir"));
  MacroFile = ProfileString("Scenario", "MacroFile");

  DisplayMode = ProfileInt("Graphics", "DisplayMode", 0);
  GraphicsDir = EnsureTrailingBackslash(ProfileString("Graphics", "Dir"));
  CharacterDir = EnsureTrailingBackslash(ProfileString("Graphics", "CharacterDir"));
  BGDir = EnsureTrailingBackslash(ProfileString("Graphics", "BGDir"));
  EventDir = EnsureTrailingBackslash(ProfileString("Graphics", "EventDir"));
  OpeningMovie = ProfileString("Graphics", "OpeningMovie", "open.avi");
  FontFace = ProfileString("Graphics", "FontFace", SJIS("ＭＳ ゴシック"));
  WindowPosX = ProfileInt("Graphics", "WindowPosX", 0);
  WindowPosY = ProfileInt("Graphics", "WindowPosY", 0);
  UseActiveMovie = ProfileInt("Graphics", "UseActiveMovie", 1) != 0;
  UseDirectDraw = ProfileInt("Graphics", "UseDirectDraw", 0) != 0;
  PictureCacheSize = std::clamp(ProfileInt("Graphics", "PictureCacheSize", static_cast<int>(CPictureCache::kDefaultLimit >> 20)), 0, 4096);

  SoundDir = EnsureTrailingBackslash(ProfileString("Sound", "Dir"));
  MusicTrackList = ProfileString("Sound", "MusicTrackList");
  CDDrive = ProfileString("Sound", "CDDrive");
  CDPlay = std::clamp(ProfileInt("Sound", "CDPlay", 1), 0, 1);
  MIDIPlay = std::clamp(ProfileInt("Sound", "MIDIPlay", 1), 0, 1);
  WAVEPlay = std::clamp(ProfileInt("Sound", "WAVEPlay", 1), 0, 1);
  UseASPI = ProfileInt("Sound", "UseASPI", 0) != 0;

  AnotherStoryDir = EnsureTrailingBackslash(ProfileString("AnotherStory", "Dir"));

  DebugMode = debugOverride_ ? 1 : ProfileInt("Debug", "DebugMode", 0);
  ProcTextOutput = DebugMode != 0 ? ProfileInt("Debug", "ProcTextOutput", 0) : 0;
  MessageNoWait = DebugMode != 0 ? ProfileInt("Debug", "MessageNoWait", 0) : 0;
  DebugLog2File = ProfileString("Debug", "DebugLog2File");
  if (!DebugLog2File.empty()) DebugLog2File = FileTitle(DebugLog2File) + FormatNow("%Y%m%d_%H%M%S") + ".log";

  AnotherStoryActive = 0;
}

void CEngineApp::WriteConfiguration() {
  // A file that cannot be written is left as it is; the preferences of this run are lost.
  WriteProfileNumber("System", "MessageSpeedSetting", std::clamp(MessageSpeedSetting, 1, 5));
  WriteProfileNumber("Graphics", "DisplayMode", DisplayMode);
  WriteProfileNumber("Graphics", "WindowPosX", WindowPosX);
  WriteProfileNumber("Graphics", "WindowPosY", WindowPosY);
  WriteProfileNumber("Sound", "CDPlay", std::clamp(CDPlay, 0, 1));
  WriteProfileNumber("Sound", "MIDIPlay", std::clamp(MIDIPlay, 0, 1));
  WriteProfileNumber("Sound", "WAVEPlay", std::clamp(WAVEPlay, 0, 1));
}

void CEngineApp::LoadAnotherConfig(std::string_view folder) {
  AnotherBaseDir = EnsureTrailingBackslash(folder);
  const std::string file = AnotherBaseDir + "another.cfg";
  // Every place the story names stays inside its own folder; one that leads out is not used.
  const auto value = [&](const char* section, const char* key) {
    std::string v = ProfileStringIn(file, section, key);
    if (StaysInside(v)) return v;
    Log(SJIS("'%s'の[%s] %s='%s'はストーリーのフォルダの外を指しているため使いません\n"), file.c_str(), section, key,
        v.c_str());
    return std::string();
  };
  const auto dir = [&](const char* section, const char* key) { return EnsureTrailingBackslash(value(section, key)); };
  AnotherInitialFile = value("Scenario", "InitialFile");
  AnotherScenarioDir = AnotherBaseDir + dir("Scenario", "Dir");
  AnotherMacroFile = AnotherScenarioDir + value("Scenario", "MacroFile");
  AnotherGraphicsDir = AnotherBaseDir + dir("Graphics", "Dir");
  AnotherCharacterDir = AnotherBaseDir + dir("Graphics", "CharacterDir");
  AnotherBGDir = AnotherBaseDir + dir("Graphics", "BGDir");
  AnotherEventDir = AnotherBaseDir + dir("Graphics", "EventDir");
}

std::string CEngineApp::RegisterEngineWindowClass(std::string_view name) {
  // Our windows need no class registration; the name still identifies the program's copy.
  return "Orvex_" + std::string(name);
}
