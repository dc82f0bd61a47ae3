// Fuzzes the script reader and the command interpreter: a processor on the null platform reads
// the input as scenario "start" (also reachable as "next", and read as the macro file) from label
// S, answered as a player would answer (texts read, clicks given, the first choice picked), for a
// bounded number of dispatched messages; nothing may crash, hang or leak.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "fuzzgame.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/silentdisplay.h"

namespace {

// What the story last asked the player for; the loop answers it.
enum class Awaits { Nothing, Text, Click, Choice };

// Notes what each request asks of the player.
class AnsweringDisplay final : public CSilentDisplay {
 public:
  using CSilentDisplay::CSilentDisplay;
  void StartText(const std::string&, const std::string&, int, int) override { awaits = Awaits::Text; }
  void WaitClick() override { awaits = Awaits::Click; }
  void ShowChoices() override { awaits = Awaits::Choice; }
  Awaits awaits = Awaits::Nothing;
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

  AnsweringDisplay display(queue);
  CSilentMusic music;
  CSilentUserData userData;
  auto processor = std::make_unique<CScenarioProcessor>(game.context());
  processor->SetDisplay(&display);
  processor->SetMusicControl(&music);
  processor->SetUserData(&userData);
  processor->Create();
  processor->SetPhase(SP_PHASE_SCENARIO);
  game.settings->author.MacroFile = "start.txt";
  processor->SetReloadMacros(1);
  if (processor->OpenScenario("start") == 0) {
    // Idle rounds let timed waits run out; a story idle for longer waits for nothing we send.
    for (int n = 0, idle = 0; n < kMaxMessages && idle < kMaxIdleRounds && processor->scriptOpen(); ++n) {
      if (queue.PumpOne()) continue;
      const Awaits awaits = std::exchange(display.awaits, Awaits::Nothing);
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
