// Start-up, shutdown and the engine objects of the run.
#include "app/engineapp.h"

#include "app/processorstoryhost.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/paramviewerwindow.h"
#include "display/videocontroller.h"
#include "platform/messages.h"
#include "savedata/userdata.h"
#include "scenario/scenarioprocessor.h"
#include "sound/soundmanager.h"

CEngineApp::CEngineApp(platform::Backend& backend, std::string gameFolder)
    : backend_(backend), settings_(gameFolder), context_(MakeEngineContext(settings_, backend)) {}

CEngineApp::~CEngineApp() {
  DestroyWindows();
  instance_.reset();
}

bool CEngineApp::InitInstance() {
  // One copy per game folder: a second one hands the focus to the first and ends untouched.
  instance_ = std::make_unique<platform::SingleInstance>(
      RegisterEngineWindowClass("ScenarioProcessor") + "|" + ModuleDirectory(), [this] { backend_.BringToFront(); });
  if (!instance_->IsFirst()) return false;
  // The boxes of both backends are white on black already, and nothing here needs COM.
  ReadConfiguration();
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
  // The display and the sound manager exist before the processor enters its first phase, which
  // it announces to the display.
  display_ = std::make_unique<CVideoController>(context_);
  if (display_->Create(*processor_) != 1) return 0;
  sound_ = std::make_unique<CSoundManager>(context_, processor_.get(), display_.get());
  if (sound_->Create() != 1) return 0;
  storyHost_ = std::make_unique<CProcessorStoryHost>(*processor_, *display_, sound_.get(), [] {});
  userData_ = std::make_unique<CUserData>(context_, *storyHost_);
  display_->SetAliasTable(&processor_->macros());
  processor_->SetDisplay(display_.get());
  processor_->SetMusicControl(sound_.get());
  processor_->SetUserData(userData_.get());
  if (processor_->Create() != 1) return 0;
  CScenarioProcessor* processor = processor_.get();
  viewerWindow_ = std::make_unique<CParamaterViewerWindow>(backend_.queue(), IsDebugMode(),
                                                           [processor] { return processor->paramViewer(); });
  return 1;
}

void CEngineApp::DestroyWindows() {
  // The processor has saved the system data by now; its windows go before it.
  viewerWindow_.reset();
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

void CEngineApp::ReadConfiguration() { settings_.ReadConfiguration(debugOverride_); }

// A file that cannot be written is left as it is; the preferences of this run are lost.
void CEngineApp::WriteConfiguration() { settings_.WritePreferences(); }
