// Start-up, shutdown and the engine objects of the run.
#include "app/engineapp.h"

#include <functional>

#include "app/autoplayer.h"
#include "app/processorstoryhost.h"
#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/paramviewerwindow.h"
#include "display/videocontroller.h"
#include "platform/filesystem.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/runfolder.h"
#include "savedata/processorarchive.h"
#include "savedata/userdata.h"
#include "scenario/gameflowhandler.h"
#include "scenario/scenarioprocessor.h"
#include "screens/screendispatcher.h"
#include "sound/soundmanager.h"

CEngineApp::CEngineApp(platform::Backend& backend, std::string gameFolder)
    : backend_(backend), settings_(gameFolder), context_(MakeEngineContext(settings_, backend)) {}

CEngineApp::~CEngineApp() {
  DestroyWindows();
  platform::RemoveRunFolders();
  instance_.reset();
}

bool CEngineApp::InitInstance() {
  // One copy per game folder: a second one hands the focus to the first and ends untouched.
  instance_ = std::make_unique<platform::SingleInstance>(
      RegisterEngineWindowClass("ScenarioProcessor") + "|" + platform::AbsoluteNativePath(ModuleDirectory()),
      [this] { backend_.BringToFront(); });
  if (!instance_->IsFirst()) return false;
  // The boxes of both backends are white on black already, and nothing here needs COM.
  ReadConfiguration();
  PlaceWrittenFiles();
  RemoveLeftovers();
  if (const std::string data = platform::UserDataFolderFor(ModuleDirectory()); !data.empty()) readRecord_.Open(data + "read.dat");
  if (CreateWindows() != 1) {
    backend_.boxes().Show(SJIS("メインウィンドウの作成に失敗しました。プログラムを終了します。"), settings_.author.SubSystemName,
                          platform::MB_OK | platform::MB_ICONERROR);
    DestroyWindows();
    return false;
  }
  return true;
}

int CEngineApp::CreateWindows() {
  processor_ = std::make_unique<CScenarioProcessor>(context_);
  // The processor window's place and size; it shows only in debug mode, and closing it ends the
  // program as closing the processor window does.
  if (IsDebugMode()) logWindow_ = backend_.CreateTextWindow("ORVEX - ScenarioProcessor", 0, 512, 640, 256);
  if (logWindow_) {
    logWindow_->SetCloseTarget(processor_.get());
    CLogPane::Instance().SetView(logWindow_.get());
    logWindow_->Show(true);
  }
  // The processor makes the display and the sound manager while it is created: after its version
  // line opens the log, before it enters its first phase, which it announces to the display.
  const auto createWindows = [this] {
    display_ = std::make_unique<CVideoController>(context_);
    if (display_->Create(*processor_) != 1) return 0;
    sound_ = std::make_unique<CSoundManager>(context_, processor_.get(), display_.get(), &display_->surface());
    if (sound_->Create() != 1) return 0;
    storyHost_ = std::make_unique<CProcessorStoryHost>(*processor_, *display_, sound_.get(), [this] {
      if (screens_) screens_->ClearButtons();
    });
    userData_ = std::make_unique<CUserData>(context_, *storyHost_);
    screens_ = std::make_unique<CScreenDispatcher>(context_, *display_, *processor_, *userData_);
    screens_->SetSeenCGList(&processor_->seenCGList());
    gameFlow_ = std::make_unique<CGameFlowHandler>(context_, *processor_, *screens_, *userData_, *storyHost_);
    screens_->SetAnotherCatalogue(&gameFlow_->anotherCatalogue());
    display_->SetAliasTable(&processor_->macros());
    display_->SetComfortsChanged([this] {
      if (sound_) sound_->ApplyMusicVolume();
      WriteComforts();
    });
    processor_->SetDisplay(display_.get());
    if (autoplay_) {
      autoplayer_ = std::make_unique<CAutoPlayer>(*display_, *processor_, autoplaySeed_);
      processor_->SetDisplay(autoplayer_.get());
    }
    processor_->SetMusicControl(sound_.get());
    processor_->SetUserData(userData_.get());
    processor_->SetGameFlow(gameFlow_.get());
    processor_->SetReadRecord(&readRecord_);
    return 1;
  };
  std::function<void()> enterFirstPhase;
  if (startStory_) {
    enterFirstPhase = [this] {
      startResult_ = CGameFlowHandler::StartStory(*processor_, settings_.another, startStory_->first,
                                                  startStory_->second);
      processor_->SetPhase(SP_PHASE_SCENARIO);
    };
  }
  if (processor_->Create(createWindows, enterFirstPhase) != 1) return 0;
  CScenarioProcessor* processor = processor_.get();
  viewerWindow_ = std::make_unique<CParamaterViewerWindow>(backend_.queue(), IsDebugMode(),
                                                           [processor] { return processor->paramViewer(); });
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
  const std::string saveFolder = SettingFolder(settings_.author.SaveDir);
  for (const platform::FolderEntry& e : platform::ListFolder(saveFolder)) {
    if (!e.isFolder && e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".new") == 0) {
      platform::DeleteFile(saveFolder + e.name);
    }
  }
}

void CEngineApp::PlaceWrittenFiles() {
  profileProblem_ = platform::ProfileFileProblem(ProfilePath());
  if (!profileProblem_.empty()) {
    Log(SJIS("'%s'は読み込めないため(%s)、終了時に設定を書き戻しません\n"), ProfilePath().c_str(), profileProblem_.c_str());
  }
  const std::string game = ModuleDirectory();
  if (!platform::IsWritableFolder(game)) {
    const std::string data = platform::UserDataFolderFor(game);
    if (!data.empty()) {
      // Only what would go into the game folder moves: a save folder elsewhere stays where it is.
      std::string& saveDir = settings_.author.SaveDir;
      if (saveDir == "\\" || StaysInside(saveDir)) saveDir = data + (saveDir == "\\" ? std::string() : saveDir);
      SetLogFolder(data);
      preferencesFile_ = data + "Orvex.cfg";
      if (FileExists(preferencesFile_)) settings_.player.Read(preferencesFile_);
      Log(SJIS("ゲームフォルダ'%s'には書き込めないため、セーブデータ・設定・ログは'%s'に保存します\n"),
          platform::AbsoluteNativePath(game).c_str(), data.c_str());
    }
  }
}

void CEngineApp::DestroyWindows() {
  // The processor window goes first (an application torn down without a close still saves the
  // system data); its windows go before the object.
  viewerWindow_.reset();
  if (logWindow_) logWindow_->SetCloseTarget(nullptr);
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
  if (logWindow_) {
    CLogPane::Instance().SetView(nullptr);
    logWindow_.reset();
  }
}

int CEngineApp::ExitInstance() {
  DestroyWindows();
  WriteConfiguration();
  return backend_.queue().ExitCode();
}

void CEngineApp::ReadConfiguration() {
  settings_.ReadConfiguration(debugOverride_);
  comfortsFile_ = ComfortsFile();
  if (!comfortsFile_.empty()) settings_.comforts.Read(comfortsFile_);
  comfortsAsRead_ = settings_.comforts;
}

void CEngineApp::WriteComforts() {
  // Our own file is written only when the run changed it.
  if (!comfortsFile_.empty() && settings_.comforts != comfortsAsRead_ && settings_.comforts.Write(comfortsFile_)) {
    comfortsAsRead_ = settings_.comforts;
  }
}

void CEngineApp::WriteConfiguration() {
  WriteComforts();
  // An Orvex.cfg that exists but could not be read would lose every other setting it holds.
  if (preferencesFile_.empty() && !profileProblem_.empty()) return;
  // A file that cannot be written is left as it is; the preferences of this run are lost.
  settings_.player.Write(preferencesFile_.empty() ? ProfilePath() : preferencesFile_);
}
