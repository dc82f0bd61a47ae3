// The processor window: creation, phases, the run loop, its messages, the close sequence and
// opening a scenario.
#include "scenario/scenarioprocessor.h"

#include <cstdarg>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/messagequeue.h"
#include "scenario/displayoperations.h"
#include "scenario/gameflow.h"
#include "scenario/musiccontrol.h"
#include "scenario/processormessages.h"
#include "scenario/readrecord.h"
#include "scenario/scenariofiles.h"
#include "scenario/userdataoperations.h"

// The context is copied into context_, so later changes to the caller's own EngineContext object
// are not picked up by plain members of it.
CScenarioProcessor::CScenarioProcessor(const EngineContext& context)
    : platform::Window(context.backend.queue()), context_(context) {}

// After an earlier DestroyWindow, or when Create never ran, created_ is false and this does
// nothing.
CScenarioProcessor::~CScenarioProcessor() { DestroyWindow(); }

int CScenarioProcessor::Create(const std::function<int()>& createWindows, const std::function<void()>& enterFirstPhase) {
  RegisterEngineWindowClass("ScenarioProcessor");
  // Set before any step that can fail, so that DestroyWindow still cleans up when createWindows
  // reports failure.
  created_ = true;
  Log("ORVEX Ver.%s  -  Initialized...\n", VersionNumber(3).c_str());
  try {
    // Running without the viewer is allowed: the box is shown, creation goes on, and ResetStory
    // tests the pointer before using it.
    paramViewer_ = std::make_unique<CParamaterViewer>(queue(), *this);
  } catch (const std::bad_alloc&) {
    ShowBox(SJIS("パラメータビューアウィンドウが作成出来ませんでした"));
  }
  if (createWindows && createWindows() != 1) return 0;
  if (userData_) userData_->LoadSystemData();
  ResetStory();
  // Assigned directly rather than through SetPhase, so no phase message goes out before the first
  // real phase is entered.
  SP_Phase = SP_PHASE_INIT;
  if (enterFirstPhase) {
    enterFirstPhase();
  } else {
    SetPhase(context_.author.IsDebugMode() ? SP_PHASE_TITLE : SP_PHASE_LOGO);
  }
  return 1;
}

void CScenarioProcessor::DestroyWindow() {
  if (!created_) return;
  created_ = false;
  if (userData_) userData_->SaveSystemData();
  SaveReadRecord();
  if (SP_Phase == SP_PHASE_OPENING_MOVIE) {
    StopMovie();
  } else {
    // The display and the sound manager belong to their creators; the processor lets go of them.
    soundManager_ = nullptr;
    display_ = nullptr;
    paramViewer_.reset();
  }
  script_.Close();
  tempFiles_.DeleteTempFiles();
  // The processor is the main window: its end ends the message loop.
  queue().PostQuit(0);
}

void CScenarioProcessor::Log(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogV(format, args);
  va_end(args);
}

VC_PhaseValue CScenarioProcessor::displayPhase() const { return display_ ? display_->GetVCPhase() : VC_PHASE_IDLE; }

void CScenarioProcessor::ShowBox(const std::string& text) {
  context_.backend.boxes().Show(text, context_.author.SubSystemName, platform::MB_OK);
}

int CScenarioProcessor::SetPhase(int p) {
  const int old = SP_Phase;
  // The 0 returned here equals SP_PHASE_INIT, so a caller cannot tell "unchanged" from "was in the
  // initial phase".
  if (old == p) return 0;
  // The phase is stored before the message is sent, because the handler may call SetPhase again.
  // If the opening movie cannot start, SetPhase(22) from 21 nests a SetPhase(23): the outer call
  // still returns 21, but SP_Phase is then 23.
  SP_Phase = p;
  // Entering the exit phase is not announced, so the display is not told to switch while the
  // program closes.
  if (p != SP_PHASE_EXIT) SendMessage(WM_SP_PHASE_CHANGED, static_cast<platform::WPARAM>(p));
  return old;
}

void CScenarioProcessor::RenewPhase() {
  if (SP_Phase != SP_PHASE_EXIT) SendMessage(WM_SP_PHASE_CHANGED, static_cast<platform::WPARAM>(SP_Phase));
}

// The seen-CG list and the ending list are left alone: they outlast a single story.
void CScenarioProcessor::ResetStory() {
  macros_.Clear();
  params_.Clear();
  labelIndex_.Clear();
  choices_.clear();
  passedLabels_.Clear();
  musicTrack_ = -1;
  if (paramViewer_) paramViewer_->SendMessage(WM_PV_REFRESH);
}

void CScenarioProcessor::EndGame() {
  script_.Close();
  scenarioName_.clear();
  tempFiles_.DeleteTempFiles();
  if (soundManager_) soundManager_->StopMusic();
  if (userData_) userData_->SaveSystemData();
  SaveReadRecord();
}

void CScenarioProcessor::SaveReadRecord() {
  if (readRecord_) readRecord_->Save();
}

void CScenarioProcessor::Resume() {
  // A step left in the queue would otherwise run as well as the new one, and two chains of steps
  // would read the same script.
  queue().Remove(this, WM_SP_STEP, WM_SP_STEP);
  running_ = 1;
  PostMessage(WM_SP_STEP);
}

void CScenarioProcessor::StopMovie() {
  // The same setting chooses the player in OnPhaseChanged, so the stop reaches whichever one was
  // started.
  if (context_.author.UseActiveMovie) {
    if (display_) display_->StopMovie();
  } else if (soundManager_) {
    soundManager_->StopMusic();
  }
}

void CScenarioProcessor::SetStepBound(std::uint64_t bound, std::function<void()> onRunaway) {
  stepBound_ = bound;
  onRunaway_ = std::move(onRunaway);
  stepsWithoutWait_ = 0;
}

bool CScenarioProcessor::CountReaderSteps(std::uint64_t steps) {
  if (stepBound_ == 0) return true;
  const std::int64_t now = queue().clock().NowMicros();
  // stepClock_ starts at -1, so the first counted call normally lands here and starts from zero.
  if (now != stepClock_) {
    // Time passed (a text, a wait, an effect, the player): the story is not looping idly.
    stepClock_ = now;
    stepsWithoutWait_ = 0;
  }
  // True only for the call that crosses the bound. With a bound of 10, a count of 8 and 5 more
  // steps, 8 is below and 13 is not, so onRunaway_ runs; the next call on the same clock starts at
  // 13 and stays silent, yet still returns false.
  const bool reached = stepsWithoutWait_ < stepBound_ && stepsWithoutWait_ + steps >= stepBound_;
  stepsWithoutWait_ += steps;
  if (stepsWithoutWait_ < stepBound_) return true;
  // A WM_SP_STEP already queued is then dropped by WindowProc until Resume sets the flag again.
  running_ = 0;
  if (reached && onRunaway_) onRunaway_();
  return false;
}

int CScenarioProcessor::JumpToLabel(std::string_view label) {
  ++jumpCount_;
  if (!script_.isOpen()) return -1;
  const int r = labelIndex_.JumpToLabel(script_.file(), label);
  if (r == 0) script_.Resync();
  return r;
}

int CScenarioProcessor::OpenScenario(std::string_view name, std::string_view label) {
  script_.Close();
  std::string path;
  if (!FindScenarioFile(context_, name, path)) {
    ShowBox(SJIS("指定のシナリオファイル[") + std::string(name) + SJIS("]は見つかりませんでした"));
    return -1;
  }
  std::string plain;  // a script that is no container, read whole
  bool inflated = false;
  if (HasContainerExtension(path)) {
    const int expanded = ExpandScenarioContainer(path, tempFiles_, &inflater_);
    if (expanded == 0) return -1;
    inflated = expanded == 1;
  }
  platform::FilePtr source;
  if (!OpenLoggedFile(source, path, "rb")) return -1;
  scenarioName_ = std::string(name);
  const std::string copyPath = tempFiles_.MakeTempFileName(FileTitle(name));
  platform::FilePtr copy;
  if (!OpenLoggedFile(copy, copyPath, "w+b")) return -2;
  if (reloadMacros_) {
    reloadMacros_ = 0;
    const bool another = context_.another.AnotherStoryActive == 1;
    const std::string& setting = another ? context_.another.AnotherMacroFile : context_.author.MacroFile;
    if (setting.empty()) {
      Log(SJIS("マクロファイルの設定がされていないのでマクロファイルのロードは行いません。\n"));
    } else {
      macros_.LoadMacroFile(another ? setting : SettingFolder(context_.author.ScenarioDir) + setting, tempFiles_);
    }
  }
  // An inflated script is at hand already and its file is not read back; the label index is
  // built from the copy as it was written, so the copy is not read twice.
  const bool read = inflated || platform::ReadRest(source.get(), plain, kMaxScriptBytes);
  source.reset();
  const std::string_view text = inflated ? inflater_.inflated() : std::string_view(plain);
  const bool written = macros_.ExpandMacros(text, path, copy.get(), copyPath, expanded_) == 0;
  if (written && !read) LogReadWriteFailure(path);
  const bool complete = written && read && std::fflush(copy.get()) == 0;
  labelIndex_.Clear();
  if (complete) {
    labelIndex_.AddText(expanded_);
    labelIndex_.LogIndex(copyPath);
  } else {
    // A failed read or write leaves less in the copy than was meant: index what it holds.
    std::rewind(copy.get());
    labelIndex_.BuildLabelIndex(copy.get(), copyPath);
  }
  copy.reset();
  platform::FilePtr script;
  if (!OpenLoggedFile(script, copyPath, "rb")) return -3;
  script_.Open(std::move(script));
  scriptPath_ = copyPath;
  Log(SJIS("\nシナリオ開始... File='%s'\n"), copyPath.c_str());
  commandPending_ = 0;
  eventPictureName_.clear();
  musicTrack_ = -1;
  if (display_) display_->ResetScene();
  // A missing label is only logged; reading then starts at the top of the copy.
  JumpToLabel(TrimUpperCopy(label.empty() ? std::string_view("S") : label));
  Resume();
  return 0;
}

void CScenarioProcessor::OnPhaseChanged(int p) {
  requestedDisplayPhase_ = p;
  if (display_) display_->DisplayWindow().SendMessage(WM_VC_SET_PHASE, static_cast<platform::WPARAM>(p));
  if (p != SP_PHASE_OPENING_MOVIE) return;
  const AuthorSettings& author = context_.author;
  // The result stays -1 when the chosen player is absent, so a missing display or sound manager
  // leads to the title just as a failed movie does.
  int result = -1;
  if (author.UseActiveMovie) {
    if (display_) result = display_->PlayMovie(author.OpeningMovie);
  } else if (soundManager_) {
    result = soundManager_->PlayMovieFile(author.OpeningMovie);
  }
  if (result != 0) SetPhase(SP_PHASE_TITLE);
}

void CScenarioProcessor::OnChoiceSelected(std::size_t index) {
  // The log counts choices from 1, while index counts from 0.
  Log(SJIS("ユーザー選択通知受信=%d\n"), static_cast<int>(index + 1));
  commandPending_ = 0;
  // A pick that no offered choice matches (a stale or forged message) changes nothing.
  if (index >= choices_.size()) return;
  // A copy, because opening another scenario or reading on may refill choices_ while the target is
  // still in use.
  const ChoiceTarget target = choices_[index];
  if (!target.strFile.empty()) {
    OpenScenario(target.strFile, target.strLabel);
    return;
  }
  JumpToLabel(target.strLabel);
  Resume();
}

void CScenarioProcessor::OnMovieDone() {
  // The phase decides what the end means, so a notice that arrives after the movie was skipped,
  // with the title already entered, does nothing.
  if (SP_Phase == SP_PHASE_OPENING_MOVIE) {
    if (display_) display_->RestoreScreenAfterMovie();
    StopMovie();
    SetPhase(SP_PHASE_TITLE);
  } else if (SP_Phase == SP_PHASE_EXIT) {
    PostMessage(platform::WM_CLOSE);  // the close that waited for the movie to end
  }
}

void CScenarioProcessor::OnClose() {
  // The first close during the movie gets 22 back and waits. OnMovieDone then posts WM_CLOSE
  // again; by now the phase is already SP_PHASE_EXIT, SetPhase returns 0 and the window is
  // destroyed.
  if (SetPhase(SP_PHASE_EXIT) != SP_PHASE_OPENING_MOVIE) {
    DestroyWindow();
    return;
  }
  // Closing during the opening movie: stop it first. A stopped movie reports no end of its own,
  // so its stop is the end the close waits for.
  StopMovie();
  PostMessage(WM_SP_MOVIE_DONE);
}

platform::LRESULT CScenarioProcessor::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case WM_SP_VC_DESTROYED:
      // The pointer is dropped first, so nothing later in the close calls into the destroyed
      // display. With the phase set to exit here, the posted WM_CLOSE goes straight to
      // DestroyWindow.
      display_ = nullptr;
      SetPhase(SP_PHASE_EXIT);
      PostMessage(platform::WM_CLOSE);
      return 0;
    case WM_SP_SOUNDMGR_DESTROYED:
      soundManager_ = nullptr;
      SetPhase(SP_PHASE_EXIT);
      PostMessage(platform::WM_CLOSE);
      return 0;
    case WM_SP_TEXT_DONE:
    case WM_SP_WAIT_DONE:
      commandPending_ = 0;
      Resume();
      return 0;
    case WM_SP_UI_REQUEST:
      commandPending_ = 0;
      // Unlike the text and wait notices, this does not call Resume; what follows is left to the
      // game flow.
      if (gameFlow_) gameFlow_->HandleUIRequest(wParam, lParam);
      return 0;
    case WM_SP_CHOICE_SELECTED:
      OnChoiceSelected(wParam);
      return 0;
    case WM_SP_MOVIE_SKIP:
      // The click was posted, so the movie may have ended before it arrives; without the test it
      // could throw a later phase back to the title.
      if (SP_Phase == SP_PHASE_OPENING_MOVIE) {
        StopMovie();
        SetPhase(SP_PHASE_TITLE);
      }
      return 0;
    case WM_SP_STEP:
      // Steps are posted, so one may arrive after running_ was cleared, and it must not read on.
      if (running_) ReadStep();
      return 0;
    case WM_SP_PHASE_CHANGED:
      OnPhaseChanged(static_cast<int>(wParam));
      return 0;
    case WM_SP_MOVIE_DONE:
      OnMovieDone();
      return 0;
    case platform::WM_CLOSE:
      OnClose();
      return 0;
    case platform::WM_COMMAND: {
      // The low 16 bits of WM_COMMAND's wParam hold the command identifier; the upper bits carry a
      // notification code.
      const platform::WPARAM id = wParam & 0xFFFF;
      if (id == kMenuLogClear) CLogPane::Instance().Clear();
      if (id == kMenuEnd) PostMessage(platform::WM_CLOSE);
      // The same version box as the display window's system menu.
      if (id == kMenuVersionInfo && display_) display_->DisplayWindow().SendMessage(platform::WM_SYSCOMMAND, SC_VC_VERSION_INFO);
      return 0;
    }
    default:
      return platform::Window::WindowProc(msg, wParam, lParam);
  }
}
