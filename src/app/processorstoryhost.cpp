// CProcessorStoryHost: forwards to the processor's fields and operations.
#include "app/processorstoryhost.h"

#include "scenario/scenarioprocessor.h"

// Lets code that knows only CStoryHost read and change the running story. Most calls pass straight
// to the processor, while the scene, the music control and the button clearing come from the
// constructor's arguments. The host keeps no story state of its own, so a change made through it
// shows at once in the objects behind it.
CProcessorStoryHost::CProcessorStoryHost(CScenarioProcessor& processor, CSceneRecord& scene, CMusicControl* music,
                                         std::function<void()> clearButtons)
    : processor_(processor), scene_(scene), music_(music), clearButtons_(std::move(clearButtons)) {}

const CLabelHistory& CProcessorStoryHost::PassedLabels() const { return processor_.passedLabels(); }
void CProcessorStoryHost::SetPassedLabels(std::vector<std::string> labels) {
  processor_.SetPassedLabels(std::move(labels));
}
const std::string& CProcessorStoryHost::EventPictureName() const { return processor_.eventPictureName(); }
void CProcessorStoryHost::SetEventPictureName(std::string name) { processor_.SetEventPictureName(std::move(name)); }
// Returned by reference: the caller edits the processor's own parameters, not a copy.
CScenarioParams& CProcessorStoryHost::Params() { return processor_.params(); }
std::int32_t CProcessorStoryHost::MusicTrack() const { return processor_.musicTrack(); }
void CProcessorStoryHost::SetMusicTrack(std::int32_t track) { processor_.SetMusicTrack(track); }
CNameList& CProcessorStoryHost::EndingList() { return processor_.endingList(); }
CNameList& CProcessorStoryHost::SeenCGList() { return processor_.seenCGList(); }
CTempFileList& CProcessorStoryHost::TempFiles() { return processor_.tempFiles(); }
void CProcessorStoryHost::ResetStory() { processor_.ResetStory(); }
void CProcessorStoryHost::SetReloadMacros() { processor_.SetReloadMacros(1); }
int CProcessorStoryHost::OpenScenario(const std::string& file, const std::string& label) {
  return processor_.OpenScenario(file, label);
}
void CProcessorStoryHost::ClearButtons() {
  // An empty function is allowed and does nothing; calling it unchecked would throw
  // std::bad_function_call.
  if (clearButtons_) clearButtons_();
}
void CProcessorStoryHost::SetPhase(SP_PhaseValue phase) { processor_.SetPhase(phase); }
