// The processor window as the saved-state code sees it.
#pragma once

#include <functional>

#include "savedata/storyhost.h"

// Adapts the scenario processor and a few display and sound objects to the CStoryHost interface.
// It owns none of them, so they must outlive it.
class CScenarioProcessor;

class CProcessorStoryHost final : public CStoryHost {
 public:
  // `scene` and `clearButtons` are the display's; `music` may be null.
  CProcessorStoryHost(CScenarioProcessor& processor, CSceneRecord& scene, CMusicControl* music,
                      std::function<void()> clearButtons);

  const CLabelHistory& PassedLabels() const override;
  void SetPassedLabels(std::vector<std::string> labels) override;
  const std::string& EventPictureName() const override;
  void SetEventPictureName(std::string name) override;
  CScenarioParams& Params() override;
  std::int32_t MusicTrack() const override;
  void SetMusicTrack(std::int32_t track) override;
  // Answered from the stored reference, as Music() is from its pointer, without going through the
  // processor.
  CSceneRecord& Scene() override { return scene_; }
  CNameList& EndingList() override;
  CNameList& SeenCGList() override;
  CTempFileList& TempFiles() override;
  CMusicControl* Music() override { return music_; }
  void ResetStory() override;
  void SetReloadMacros() override;
  int OpenScenario(const std::string& file, const std::string& label) override;
  void ClearButtons() override;
  void SetPhase(SP_PhaseValue phase) override;

 private:
  // Bound once at construction and never reseated, so a host serves a single processor and scene
  // for its whole life.
  CScenarioProcessor& processor_;
  CSceneRecord& scene_;
  CMusicControl* music_;
  std::function<void()> clearButtons_;
};
