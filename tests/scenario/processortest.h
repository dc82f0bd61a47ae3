// A processor on the null platform with recording display and music doubles, scenario files
// written from UTF-8 text and the debug log read back as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "platform/cp932.h"
#include "platform/messagequeue.h"
#include "scenario/silentdisplay.h"
#include "scenario/musiccontrol.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/userdataoperations.h"
#include "support/testgame.h"

namespace scenario_test {

// Shift-JIS of UTF-8 test text, and back.
inline std::string Sjis(std::string_view utf8) { return platform::cp932::FromUtf8(utf8).value(); }
// Recorded calls and logs are compared in UTF-8, the encoding of the test sources, while the
// engine works in Shift-JIS.
inline std::string Utf8(std::string_view sjis) { return platform::cp932::ToUtf8(sjis); }

// Every call as one line of UTF-8 text, e.g. "StartText(本文|NAME|0|0)".
class CallLog {
 public:
  void Add(std::string call) { calls_.push_back(std::move(call)); }
  // Returns the calls and leaves the list empty, so each comparison covers what happened since the
  // last Take.
  std::vector<std::string> Take() { return std::exchange(calls_, {}); }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  // The doubles write to one common list, so a test can check the order of calls across display,
  // music and user data.
  std::vector<std::string> calls_;
};

// The display window's stand-in: records the phases and system-menu commands it is sent.
class PhaseWindow : public platform::Window {
 public:
  // Keeps a reference to the log, which must outlive the window.
  explicit PhaseWindow(platform::MessageQueue& queue, CallLog& log) : platform::Window(queue), log_(log) {}
  // Two messages are recorded and every message still goes on to the base class, so the window
  // keeps its normal behaviour.
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    if (msg == WM_VC_SET_PHASE) log_.Add("SetPhase(" + std::to_string(wParam) + ")");
    if (msg == platform::WM_SYSCOMMAND) log_.Add("SysCommand(" + std::to_string(wParam) + ")");
    return platform::Window::WindowProc(msg, wParam, lParam);
  }

 private:
  CallLog& log_;
};

// Overrides record the call and return at once without sending a completion message. A test that
// wants the story to go on posts WM_SP_TEXT_DONE or the like itself.
class RecordingDisplay : public CSilentDisplay {
 public:
  RecordingDisplay(platform::MessageQueue& queue, CallLog& log) : CSilentDisplay(queue), window_(queue, log), log_(log) {}

  // Hands out the recording window, so phases and menu commands sent to the display land in the
  // same log as the calls.
  platform::Window& DisplayWindow() override { return window_; }
  VC_PhaseValue GetVCPhase() const override { return vcPhase; }
  void ResetScene() override { log_.Add("ResetScene"); }
  int ShowBackground(const std::string& name, const std::string& effect) override {
    return Call("ShowBackground", {name, effect});
  }
  int ShowCharacter(const std::string& name, const std::string& pose, const std::string& costume,
                    const std::string& effect) override {
    Call("ShowCharacter", {name, pose, costume, effect});
    // Returned in place of Call's constant 0, so a test can choose how showing a character turns
    // out.
    return characterResult;
  }
  int ClearAllCharacters(const std::string& effect) override { return Call("ClearAllCharacters", {effect}); }
  int ClearCharacter(const std::string& name, const std::string& effect) override {
    return Call("ClearCharacter", {name, effect});
  }
  int ShowEventCG(const std::string& name, const std::string& effect) override { return Call("ShowEventCG", {name, effect}); }
  int LoadLayerPicture(int slot, const std::string& name) override {
    return Call("LoadLayerPicture", {std::to_string(slot), name});
  }
  void SetSceneKind(SceneKind kind) override { Call("SetSceneKind", {std::to_string(kind)}); }
  int FadeIn() override { return Call("FadeIn", {}); }
  int FadeOut() override { return Call("FadeOut", {}); }
  int FadeOutWhite() override { return Call("FadeOutWhite", {}); }
  int Overlap() override { return Call("Overlap", {}); }
  int Flip() override { return Call("Flip", {}); }
  void StartText(const std::string& text, const std::string& speaker, int noBrackets, int textTag) override {
    Call("StartText", {text, speaker, std::to_string(noBrackets), std::to_string(textTag)});
  }
  void WaitClick() override { Call("WaitClick", {}); }
  void ClearChoices() override { Call("ClearChoices", {}); }
  void AddChoice(const std::string& text) override { Call("AddChoice", {text}); }
  void ShowChoices() override { Call("ShowChoices", {}); }
  void SetOutputMode(OutputMode mode) override { Call("SetOutputMode", {std::to_string(mode)}); }
  void SetSpeedOverride(int periodMs, bool enabled) override {
    Call("SetSpeedOverride", {std::to_string(periodMs), enabled ? "on" : "off"});
  }
  int PlayMovie(const std::string& fileName) override {
    Call("PlayMovie", {fileName});
    return movieResult;
  }
  void StopMovie() override { Call("StopMovie", {}); }
  void RestoreScreenAfterMovie() override { Call("RestoreScreenAfterMovie", {}); }

  VC_PhaseValue vcPhase = VC_PHASE_IDLE;
  int characterResult = 0;
  // By default a movie does not start, so the opening movie phase goes straight to the title.
  // Tests set 0 to keep it playing.
  int movieResult = -1;

 private:
  // Builds one line from the name and its Shift-JIS arguments, joined by "|". Without arguments
  // the parentheses are left out, as in "FadeIn", while empty arguments keep their place: a text
  // without a speaker gives "StartText(一||0|0)". Returns 0 so that overrides can pass it on as
  // their own success.
  int Call(const char* name, const std::vector<std::string>& args) {
    std::string line = name;
    if (!args.empty()) {
      line += '(';
      for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "|" : "") + Utf8(args[i]);
      line += ')';
    }
    log_.Add(line);
    return 0;
  }

  PhaseWindow window_;
  CallLog& log_;
};

// Records the commands given to the music control and answers with values a test can set.
class RecordingMusic : public CMusicControl {
 public:
  explicit RecordingMusic(CallLog& log) : log_(log) {}
  int PlayTrack(int number, int mode) override {
    log_.Add("PlayTrack(" + std::to_string(number) + "|" + std::to_string(mode) + ")");
    return playResult;
  }
  int StopMusic() override {
    log_.Add("StopMusic");
    return stopResult;
  }
  // Reading the flag is not recorded, so it does not show up in the expected calls.
  int GetLoopFlag() const override { return loop; }
  void SetLoopFlag(int flag) override {
    log_.Add("SetLoopFlag(" + std::to_string(flag) + ")");
    // The flag is kept as well as logged, so a later GetLoopFlag sees the change.
    loop = flag;
  }
  int PlayMovieFile(const std::string& fileName) override {
    log_.Add("PlayMovieFile(" + Utf8(fileName) + ")");
    return movieResult;
  }

  int playResult = 0;
  int stopResult = 0;
  int loop = 1;
  int movieResult = -2;

 private:
  CallLog& log_;
};

// Save slots exist only as flags here. No file is read or written, and the results can be set to
// play out a failure.
class RecordingUserData : public CUserDataOperations {
 public:
  explicit RecordingUserData(CallLog& log) : log_(log) {}
  void TakeSnapshot() override { log_.Add("TakeSnapshot"); }
  int LoadSystemData() override {
    log_.Add("LoadSystemData");
    return 0;
  }
  int SaveSystemData() override {
    log_.Add("SaveSystemData");
    return 0;
  }
  int BuildSlotList() override {
    log_.Add("BuildSlotList");
    return 0;
  }
  // The range is tested before the index is used, so slot 0, negative numbers and 11 or more count
  // as not in use.
  bool SlotInUse(int slot) const override { return slot >= 1 && slot <= 10 && inUse[static_cast<std::size_t>(slot)]; }
  // Every used slot has the same fixed time, which keeps expected texts stable. An unused slot
  // gives -1.
  std::int64_t SlotSaveTime(int slot) const override { return SlotInUse(slot) ? 946782245 : -1; }
  bool LoadSlot(int slot) override {
    log_.Add("LoadSlot(" + std::to_string(slot) + ")");
    // The request is logged even when it fails. It succeeds for a used slot as long as loadResumes
    // is left on.
    return SlotInUse(slot) && loadResumes;
  }
  int SaveSlot(int slot) override {
    log_.Add("SaveSlot(" + std::to_string(slot) + ")");
    return saveResult;
  }

  // Eleven entries let slots 1 to 10 index the array directly. Entry 0 is unused, and all slots
  // start empty.
  std::array<bool, 11> inUse{};
  bool loadResumes = true;
  int saveResult = 0;

 private:
  CallLog& log_;
};

// A created processor in debug mode (so it starts at the title) with the doubles attached,
// scenarios in "scn\", temporary files in "tmp\" and the log in "run.log".
class ProcessorTest : public ::testing::Test {
 protected:
  // The order matters: the configuration is written and read, then the settings are adjusted, and
  // the doubles are attached before Create, which already loads system data and announces a phase.
  explicit ProcessorTest(std::string_view extraConfig = "") : game_("") {
    // The placeholder files make the two folders exist before the processor uses them.
    game_.folder.Write("tmp/.keep", "");
    game_.folder.Write("scn/.keep", "");
    // The names are converted because the configuration is Shift-JIS. extraConfig follows the
    // [System] entries, so its lines belong to that section unless it opens one of its own.
    game_.folder.Write("Orvex.cfg", "[Debug]\nDebugMode=1\nDebugLog2File=run.log\n[Directory]\nTmp=" +
                                        game_.folder.engine() + "tmp\n[System]\nName1=" + Sjis("太郎") +
                                        "\nName3=" + Sjis("花子") + "\n" + std::string(extraConfig));
    game_.ReadConfiguration();
    // Set after the configuration is read, so that reading it cannot replace the value.
    settings().author.ScenarioDir = game_.folder.engine() + "scn\\";
    CLogPane::Instance().SetEcho(false);
    // This counter is static and outlives a processor. Empty lines left over from one test would
    // give the next an unexpected page break.
    CScenarioProcessor::blankLineRun = 0;
    processor_ = std::make_unique<CScenarioProcessor>(game_.context());
    processor_->SetDisplay(&display_);
    processor_->SetMusicControl(&music_);
    processor_->SetUserData(&userData_);
    processor_->Create();
    calls_.Take();
    // Drops what creation logged, so that tests start with an empty log and no recorded calls.
    TakeLog();
  }
  ~ProcessorTest() override {
    // The processor goes first, while the doubles it points to still exist and before the shared
    // log pane is cleared and its echo turned back on for other tests.
    processor_.reset();
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }

  Settings& settings() { return game_.settings; }
  platform::MessageQueue& queue() { return game_.backend.queue(); }
  CScenarioProcessor& sp() { return *processor_; }

  // Writes scn\<name> as Shift-JIS from UTF-8 text.
  void WriteScenario(std::string_view name, std::string_view utf8) {
    game_.folder.Write("scn/" + std::string(name), Sjis(utf8));
  }
  void WriteRaw(std::string_view relative, std::string_view bytes) { game_.folder.Write(relative, bytes); }

  // The log written since the last call, as UTF-8 with LF line ends.
  std::string TakeLog() {
    const std::string all = game_.folder.Read(settings().author.DebugLog2File);
    // The whole file is read each time and the part already returned is cut off. The min keeps
    // substr from throwing if the file is now shorter than the remembered offset.
    std::string text = all.substr(std::min(logOffset_, all.size()));
    logOffset_ = all.size();
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Drops a CR that stands directly before an LF, so "a\r\nb" becomes "a\nb". A CR elsewhere
      // is kept.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lf += text[i];
    }
    return lf;
  }
  std::vector<std::string> TakeCalls() { return calls_.Take(); }
  // Dispatches everything queued (one step per posted WM_SP_STEP).
  void Pump() { queue().PumpPending(); }
  // Posts a message to the processor, as the display would, and dispatches it.
  void Deliver(std::uint32_t msg, platform::WPARAM wParam = 0) {
    // Pump drains the queue, so the steps that the message sets off have also run when this
    // returns.
    sp().PostMessage(msg, wParam);
    Pump();
  }
  // Counts by taking the steps out of the queue and posting them again. The number of steps is
  // unchanged, but they now stand behind any other queued messages.
  std::size_t QueuedSteps() {
    std::size_t n = 0;
    platform::Message m;
    std::vector<platform::Message> kept;
    while (queue().Peek(&m, processor_.get(), WM_SP_STEP, WM_SP_STEP, true)) kept.push_back(m), ++n;
    // Posted back after the search has ended. Doing so inside the loop would let Peek find the
    // same steps again and never finish.
    for (const platform::Message& k : kept) queue().Post(k.window, k.msg, k.wParam, k.lParam);
    return n;
  }

  // The order of these members matters: the display needs the queue from game_, and the doubles
  // keep references to calls_, so both must be built before them and destroyed after them.
  testing_support::TestGame game_;
  CallLog calls_;
  RecordingDisplay display_{game_.backend.queue(), calls_};
  RecordingMusic music_{calls_};
  RecordingUserData userData_{calls_};
  std::unique_ptr<CScenarioProcessor> processor_;
  // Length of the log file at the last TakeLog, in bytes of the raw file with its CRs.
  std::size_t logOffset_ = 0;
};

}  // namespace scenario_test
