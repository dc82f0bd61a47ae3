// Fuzzes the script reader and the command interpreter: a processor on the null platform reads
// the input as scenario "start" (also reachable as "next", and read as the macro file) from label
// S, answered as a player would answer (texts read, clicks given, the first choice picked), for a
// bounded number of dispatched messages; nothing may crash, hang or leak.
#include <cstdint>
#include <memory>
#include <utility>
#include <string>

#include "fuzzgame.h"
#include "platform/window.h"
#include "scenario/displayoperations.h"
#include "scenario/musiccontrol.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/userdataoperations.h"

namespace {

// What the story last asked the player for; the loop answers it.
enum class Awaits { Nothing, Text, Click, Choice };

// The display, music and user data at once, doing nothing but remembering the last request.
class Doubles final : public CDisplayOperations, public CMusicControl, public CUserDataOperations {
 public:
  explicit Doubles(platform::MessageQueue& queue) : window_(queue) {}
  Awaits awaits = Awaits::Nothing;

  platform::Window& DisplayWindow() override { return window_; }
  int GetVCPhase() const override { return 0; }
  void ResetScene() override {}
  int ShowBackground(const std::string&, const std::string&) override { return 0; }
  int ShowCharacter(const std::string&, const std::string&, const std::string&, const std::string&) override { return 0; }
  int ClearAllCharacters(const std::string&) override { return 0; }
  int ClearCharacter(const std::string&, const std::string&) override { return 0; }
  int ShowEventCG(const std::string&, const std::string&) override { return 0; }
  int LoadLayerPicture(int, const std::string&) override { return 0; }
  void SetSceneKind(int) override {}
  int FadeIn() override { return 0; }
  int FadeOut() override { return 0; }
  int FadeOutWhite() override { return 0; }
  int Overlap() override { return 0; }
  int Flip() override { return 0; }
  void StartText(const std::string&, const std::string&, int, int) override { awaits = Awaits::Text; }
  void WaitClick() override { awaits = Awaits::Click; }
  void ClearChoices() override {}
  void AddChoice(const std::string&) override {}
  void ShowChoices() override { awaits = Awaits::Choice; }
  void SetOutputMode(int) override {}
  void SetSpeedOverride(int, bool) override {}
  int PlayMovie(const std::string&) override { return -1; }
  void StopMovie() override {}
  void RestoreScreenAfterMovie() override {}

  int PlayTrack(int, int) override { return 0; }
  int StopMusic() override { return 0; }
  int GetLoopFlag() const override { return loop_; }
  void SetLoopFlag(int flag) override { loop_ = flag; }
  int PlayMovieFile(const std::string&) override { return -2; }

  void TakeSnapshot() override {}
  int LoadSystemData() override { return 0; }
  int SaveSystemData() override { return 0; }

 private:
  platform::Window window_;
  int loop_ = 1;
};

constexpr int kMaxMessages = 4000;
constexpr int kMaxIdleRounds = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game("[Debug]\nDebugMode=1\n[System]\nName1=TARO\n");
  game.Reset();
  const std::string_view script = fuzzing::Bytes(data, size);
  // "next" is found as a container first, so a jump there reads the container path (usually its
  // refusal and the plain-text fallback). The script is also the macro file.
  game.Write("scn/start.txt", script);
  game.Write("scn/next.OLS", script);
  platform::MessageQueue& queue = game.backend.queue();

  Doubles doubles(queue);
  auto processor = std::make_unique<CScenarioProcessor>(queue);
  processor->SetDisplay(&doubles);
  processor->SetMusicControl(&doubles);
  processor->SetUserData(&doubles);
  processor->Create();
  processor->SetPhase(SP_PHASE_SCENARIO);
  game.app->MacroFile = "start.txt";
  processor->SetReloadMacros(1);
  if (processor->OpenScenario("start") == 0) {
    // Idle rounds let timed waits run out; a story idle for longer waits for nothing we send.
    for (int n = 0, idle = 0; n < kMaxMessages && idle < kMaxIdleRounds && processor->scriptOpen(); ++n) {
      if (queue.PumpOne()) continue;
      const Awaits awaits = std::exchange(doubles.awaits, Awaits::Nothing);
      idle = awaits == Awaits::Nothing ? idle + 1 : 0;
      if (awaits == Awaits::Text) processor->PostMessage(WM_SP_TEXT_DONE);
      else if (awaits == Awaits::Click) processor->PostMessage(WM_SP_WAIT_DONE);
      else if (awaits == Awaits::Choice) processor->PostMessage(WM_SP_CHOICE_SELECTED, 0);
      else game.backend.virtualClock().AdvanceMicros(500000);
    }
  }
  processor->DestroyWindow();
  processor.reset();
  queue.PumpPending();
  return 0;
}
