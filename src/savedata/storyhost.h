// What the saved-state code needs of the processor window: the state a save carries and the few
// game operations that loading and starting a story call. CProcessorStoryHost (app/) implements
// it over the processor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenario/labelhistory.h"
#include "scenario/phases.h"

class CMusicControl;
class CNameList;
class CScenarioParams;
class CSceneRecord;
class CTempFileList;

class CStoryHost {
 public:
  virtual ~CStoryHost() = default;

  // ---- the state a save carries ----
  // "file/label" of every label passed since the game started.
  virtual const CLabelHistory& PassedLabels() const = 0;
  virtual void SetPassedLabels(std::vector<std::string> labels) = 0;
  virtual const std::string& EventPictureName() const = 0;
  virtual void SetEventPictureName(std::string name) = 0;
  virtual CScenarioParams& Params() = 0;
  // -1 for none.
  virtual std::int32_t MusicTrack() const = 0;
  virtual void SetMusicTrack(std::int32_t track) = 0;
  // The display's scene record.
  virtual CSceneRecord& Scene() = 0;

  // ---- the system data ----
  virtual CNameList& EndingList() = 0;
  virtual CNameList& SeenCGList() = 0;

  // ---- collaborators and operations ----
  // The processor's temporary files, deleted when a game ends; the snapshot is among them.
  virtual CTempFileList& TempFiles() = 0;
  // The sound manager, or nullptr while there is none.
  virtual CMusicControl* Music() = 0;
  // Empties parameters, label index, macros, aliases, choices and the label history; no music.
  virtual void ResetStory() = 0;
  // The next OpenScenario loads the macro file too.
  virtual void SetReloadMacros() = 0;
  // An empty label starts at label "S". 0 or the opener's error code.
  virtual int OpenScenario(const std::string& file, const std::string& label) = 0;
  // The display's ClearButtons: the system screen's buttons go.
  virtual void ClearButtons() = 0;
  virtual void SetPhase(SP_PhaseValue phase) = 0;
};
