// --autoplay: a display that plays itself, answering click waits and picking choices.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/window.h"
#include "scenario/displayoperations.h"

// Sits between the processor and the real display: every operation is forwarded, and after a
// click wait or a choice list it posts to the display window the input a player would give
// (Enter for the wait; pointing at a choice line and clicking it). Phase announcements reach
// the display through this object's window, so it chooses start on the title, and when the
// story returns to the title it sends the processor its close request.
class CAutoPlayer final : public CDisplayOperations {
 public:
  // Without a seed the first choice is always taken; with one, a choice at random.
  CAutoPlayer(CDisplayOperations& display, platform::Window& processor, std::optional<std::uint32_t> seed);

  platform::Window& DisplayWindow() override { return phaseWatch_; }
  VC_PhaseValue GetVCPhase() const override { return display_.GetVCPhase(); }

  void ResetScene() override { display_.ResetScene(); }
  int ShowBackground(const std::string& name, const std::string& effect) override {
    return display_.ShowBackground(name, effect);
  }
  int ShowCharacter(const std::string& name, const std::string& pose, const std::string& costume,
                    const std::string& effect) override {
    return display_.ShowCharacter(name, pose, costume, effect);
  }
  int ClearAllCharacters(const std::string& effect) override { return display_.ClearAllCharacters(effect); }
  int ClearCharacter(const std::string& name, const std::string& effect) override {
    return display_.ClearCharacter(name, effect);
  }
  int ShowEventCG(const std::string& name, const std::string& effect) override {
    return display_.ShowEventCG(name, effect);
  }
  int LoadLayerPicture(int slot, const std::string& name) override { return display_.LoadLayerPicture(slot, name); }
  void SetSceneKind(SceneKind kind) override { display_.SetSceneKind(kind); }
  int FadeIn() override { return display_.FadeIn(); }
  int FadeOut() override { return display_.FadeOut(); }
  int FadeOutWhite() override { return display_.FadeOutWhite(); }
  int Overlap() override { return display_.Overlap(); }
  int Flip() override { return display_.Flip(); }

  void StartText(const std::string& text, const std::string& speaker, int noBrackets, int textTag) override {
    display_.StartText(text, speaker, noBrackets, textTag);
  }
  void SetTextRead(bool read) override { display_.SetTextRead(read); }
  void WaitClick() override;
  void ClearChoices() override;
  void AddChoice(const std::string& text) override;
  void ShowChoices() override;
  void SetOutputMode(OutputMode mode) override { display_.SetOutputMode(mode); }
  void SetSpeedOverride(int periodMs, bool enabled) override { display_.SetSpeedOverride(periodMs, enabled); }

  int PlayMovie(const std::string& fileName) override { return display_.PlayMovie(fileName); }
  void StopMovie() override { display_.StopMovie(); }
  void RestoreScreenAfterMovie() override { display_.RestoreScreenAfterMovie(); }

  // Where the pointer goes to pick choice line `index` (the message window's choice lines).
  static std::pair<int, int> ChoicePoint(int index);
  int choicesPicked() const { return choicesPicked_; }
  int waitsAnswered() const { return waitsAnswered_; }

 private:
  // Forwards everything to the real display window and watches the phase announcements.
  class PhaseWatch final : public platform::Window {
   public:
    PhaseWatch(CAutoPlayer& owner, platform::MessageQueue& queue) : platform::Window(queue), owner_(owner) {}
    platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

   private:
    CAutoPlayer& owner_;
  };

  CDisplayOperations& display_;
  platform::Window& processor_;
  PhaseWatch phaseWatch_;
  std::optional<std::mt19937> random_;
  int choiceCount_ = 0;
  int choicesPicked_ = 0;
  int waitsAnswered_ = 0;
  bool storySeen_ = false;
  bool closeSent_ = false;
};
