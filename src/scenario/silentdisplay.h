// A display, a music control and save data that accept every call and show, play or keep
// nothing, for reading a story with no screen, sound or files (benchmarks, fuzzing, tools);
// derive to watch what is asked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"
#include "scenario/displayoperations.h"
#include "scenario/musiccontrol.h"
#include "scenario/userdataoperations.h"

class CSilentDisplay : public CDisplayOperations {
 public:
  explicit CSilentDisplay(platform::MessageQueue& queue) : window_(queue) {}
  platform::Window& DisplayWindow() override { return window_; }
  VC_PhaseValue GetVCPhase() const override { return VC_PHASE_IDLE; }
  void ResetScene() override {}
  int ShowBackground(const std::string&, const std::string&) override { return 0; }
  int ShowCharacter(const std::string&, const std::string&, const std::string&, const std::string&) override { return 0; }
  int ClearAllCharacters(const std::string&) override { return 0; }
  int ClearCharacter(const std::string&, const std::string&) override { return 0; }
  int ShowEventCG(const std::string&, const std::string&) override { return 0; }
  int LoadLayerPicture(int, const std::string&) override { return 0; }
  void SetSceneKind(SceneKind) override {}
  int FadeIn() override { return 0; }
  int FadeOut() override { return 0; }
  int FadeOutWhite() override { return 0; }
  int Overlap() override { return 0; }
  int Flip() override { return 0; }
  void StartText(const std::string&, const std::string&, int, int) override {}
  void SetTextRead(bool) override {}
  void WaitClick() override {}
  void ClearChoices() override {}
  void AddChoice(const std::string&) override {}
  void ShowChoices() override {}
  void SetOutputMode(OutputMode) override {}
  void SetSpeedOverride(int, bool) override {}
  int PlayMovie(const std::string&) override { return -1; }
  void StopMovie() override {}
  void RestoreScreenAfterMovie() override {}

 private:
  platform::Window window_;
};

class CSilentMusic : public CMusicControl {
 public:
  int PlayTrack(int, int) override { return 0; }
  int StopMusic() override { return 0; }
  int GetLoopFlag() const override { return loop_; }
  // The flag is stored, unlike the other settings here, so that GetLoopFlag gives back what was
  // last set; it starts at 1.
  void SetLoopFlag(int flag) override { loop_ = flag; }
  int PlayMovieFile(const std::string&) override { return -2; }

 private:
  int loop_ = 1;
};

class CSilentUserData : public CUserDataOperations {
 public:
  void TakeSnapshot() override {}
  int LoadSystemData() override { return 0; }
  int SaveSystemData() override { return 0; }
  int BuildSlotList() override { return 0; }
  bool SlotInUse(int) const override { return false; }
  // -1 is the interface's answer for a slot without a game, so it must stay in step with
  // SlotInUse, which is false for every slot.
  std::int64_t SlotSaveTime(int) const override { return -1; }
  bool LoadSlot(int) override { return false; }
  // Reports success but keeps nothing: SlotInUse and LoadSlot still answer false afterwards.
  int SaveSlot(int) override { return 0; }
};
