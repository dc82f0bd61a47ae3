// The processor window: owns every other window and runs the story one posted step at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/enginecontext.h"
#include "common/utilities.h"
#include "platform/filesystem.h"
#include "platform/window.h"
#include "scenario/displayoperations.h"
#include "scenario/labelhistory.h"
#include "scenario/labelindex.h"
#include "scenario/macros.h"
#include "scenario/namelist.h"
#include "scenario/parameters.h"
#include "scenario/phases.h"
#include "scenario/scriptcursor.h"
#include "scenario/tempfiles.h"
#include "scenario/zstream.h"

class CDisplayOperations;
class CGameFlow;
class CReadRecord;
class CMusicControl;
class CUserDataOperations;

// What ExecuteCommand tells the reader.
enum CommandResult : int {
  CR_ERROR = -1,       // failed and logged; read on as for CR_CONTINUE
  CR_CONTINUE = 0,     // done (or not a command we know); read on in the same step
  CR_WAIT_CHOICE = 1,  // choices are on screen; end the step, the pick resumes the story
  CR_STOP_STEP = 2,    // the reading position belongs to someone else now; end the step at once
};

// One offered choice: where picking it leads. An empty file means the current scenario.
struct ChoiceTarget {
  std::string strText;
  std::string strFile;
  std::string strLabel;
};

class CScenarioProcessor : public platform::Window {
 public:
  // A failed command, thrown by pointer inside ExecuteCommand and caught at its end.
  struct CmdErr {
    std::int32_t nKind = 0;
    std::string strName;     // token 0
    std::string strText;     // the normalised command text
    std::string strMessage;  // CMDERR_MESSAGE only
    std::int32_t nRequired = 0;  // CMDERR_TOO_FEW only: the smallest token count, name included
  };
  enum : std::int32_t { CMDERR_GENERAL = 0, CMDERR_TOO_FEW = 1, CMDERR_PARAM_COUNT = 2, CMDERR_MESSAGE = 3 };
  // The most a command text may hold; longer ones are refused as malformed.
  static constexpr std::size_t kMaxCommandText = 1023;
  static constexpr int kMaxTokens = 20;
  // Commands of the processor's "&File" menu.
  static constexpr int kMenuLogClear = 32802;
  static constexpr int kMenuEnd = 32796;
  static constexpr int kMenuVersionInfo = 32772;

  // Line ends read between things since the last other byte there; two or more make a page
  // break. Shared by every scenario the program opens.
  static inline int blankLineRun = 0;

  // The settings and the backend come from `context`; the window lives on its queue.
  explicit CScenarioProcessor(const EngineContext& context);
  ~CScenarioProcessor() override;

  // The collaborators, given before the story runs (the display and the sound manager are
  // created by their owners). Null until then; the reader does nothing without a display and a
  // music control.
  void SetDisplay(CDisplayOperations* display) { display_ = display; }
  CDisplayOperations* display() const { return display_; }
  void SetMusicControl(CMusicControl* music) { soundManager_ = music; }
  CMusicControl* musicControl() const { return soundManager_; }
  void SetUserData(CUserDataOperations* userData) { userData_ = userData; }
  void SetGameFlow(CGameFlow* gameFlow) { gameFlow_ = gameFlow; }
  // Where the blocks the player has seen are kept; each block is marked as it starts, and the
  // display is told whether it was seen before. Saved with the system data and with each saved
  // game. None: every block counts as unread.
  void SetReadRecord(CReadRecord* record) { readRecord_ = record; }
  // Writes the read record's file when it is behind the record.
  void SaveReadRecord();

  // A script that loops without any wait (S: &GOTO(S)) never gives a virtual clock a chance to
  // move. With a bound, reading stops after that many reader steps (steps and the jumps inside
  // them) in a row on an unmoved clock and `onRunaway` is called once; 0 means no bound.
  void SetStepBound(std::uint64_t bound, std::function<void()> onRunaway);
  // Jumps one step takes before it hands over to the message loop and reads on in a new step,
  // so a looping script keeps the program answering (a close, --run-for).
  static constexpr std::uint64_t kJumpsPerStep = 1000;

  // Creates the window and the windows it owns, loads the system data and enters the first
  // phase (the title in debug mode, else the logo), or has `enterFirstPhase` do that; 1 on
  // success. `createWindows` makes the display and the sound manager and hands them over, after
  // the version line and the parameter viewer; a result other than 1 fails creation.
  int Create(const std::function<int()>& createWindows = {}, const std::function<void()>& enterFirstPhase = {});
  // The destruction sequence; afterwards the message loop ends.
  void DestroyWindow();
  bool IsWindow() const { return created_; }

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Returns the previous phase, or 0 when the phase was already p.
  int SetPhase(int p);
  // Announces the present phase again, so that the display builds its screen anew (another page
  // of the same list).
  void RenewPhase();
  // Forgets the story: macros, aliases, parameters, labels, choices, passed labels, music track.
  void ResetStory();
  // Opens a scenario at a label ("S" when empty) and starts the run loop. 0 started, -1 not
  // found or not readable, -2 the expanded copy could not be created, -3 nor reopened.
  int OpenScenario(std::string_view name, std::string_view label = {});
  // One reading step from the current position of the script.
  void ReadStep();
  // One command as the reader collected it; a CommandResult.
  int ExecuteCommand(std::string_view text);
  // What the interpreter's frame makes of a command text, without carrying the command out (for
  // tools that check scripts without playing them): the text normalised and split as
  // ExecuteCommand does it, whether token 0 names a command, and the CmdErr kind the frame raises
  // (malformed text, too few parameters, unpaired choices; -1 none) with its nRequired.
  struct ExaminedCommand {
    std::string text;
    std::vector<std::string> tokens;
    bool known = false;
    std::int32_t errorKind = -1;
    std::int32_t required = 0;
  };
  static ExaminedCommand ExamineCommand(std::string_view text);
  // A "file:label" or "file/label" target of &JUMPTEXT and &GOTOTEXT: (file, label), either may
  // be empty.
  static std::pair<std::string, std::string> SplitFileTarget(std::string_view target);
  // The event picture &SABUN shows after `current`: its stem cut before the last "_", then "_" +
  // `variant` when there is one, then its extension.
  static std::string SabunPictureName(std::string_view current, std::string_view variant);
  // The speaker a name line ("#1", "#03", "#Guard", "#0Guard") stands for.
  std::string ResolveSpeakerName(std::string_view nameLine);
  // Closes the story: script, temporary files, music, system data, read record.
  void EndGame();

  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // ---- state, for the viewer, the save files and the tests ----
  int phase() const { return SP_Phase; }
  VC_PhaseValue displayPhase() const;
  int requestedDisplayPhase() const { return requestedDisplayPhase_; }
  const std::string& scenarioName() const { return scenarioName_; }
  const std::string& scriptPath() const { return scriptPath_; }
  bool scriptOpen() const { return script_.isOpen(); }
  int running() const { return running_; }
  int commandPending() const { return commandPending_; }
  void SetReloadMacros(int reload) { reloadMacros_ = reload; }
  const std::string& eventPictureName() const { return eventPictureName_; }
  int musicTrack() const { return musicTrack_; }
  const std::vector<ChoiceTarget>& choices() const { return choices_; }
  const CLabelHistory& passedLabels() const { return passedLabels_; }
  // A saved game being restored or a new story starting.
  void SetPassedLabels(std::vector<std::string> labels) { passedLabels_.Assign(std::move(labels)); }
  void SetEventPictureName(std::string name) { eventPictureName_ = std::move(name); }
  void SetMusicTrack(int track) { musicTrack_ = track; }
  CScenarioParams& params() { return params_; }
  const CScenarioParams& params() const { return params_; }
  CNameList& seenCGList() { return seenCGList_; }
  CNameList& endingList() { return endingList_; }
  CMacroDefinitions& macros() { return macros_; }
  const CLabelIndex& labelIndex() const { return labelIndex_; }
  CTempFileList& tempFiles() { return tempFiles_; }
  CParamaterViewer* paramViewer() const { return paramViewer_.get(); }

 private:
  // Removes queued steps, sets running and posts exactly one WM_SP_STEP.
  void Resume();
  void StopMovie();
  void OnPhaseChanged(int p);
  void OnChoiceSelected(std::size_t index);
  void OnMovieDone();
  void OnClose();
  // Every jump of the reading position goes through here (and counts in jumpCount_).
  int JumpToLabel(std::string_view label);
  // Counts `steps` reader steps against the step bound; false once the bound is reached.
  bool CountReaderSteps(std::uint64_t steps);
  // Whether the block about to start was read before; it is marked read from now on.
  bool MarkRead(std::string_view nameLine, std::string_view text);
  void ShowBox(const std::string& text);

  // Commands, one per entry of the command table (scenarioprocessor_commands.cpp).
  // The tokens of one command: views into its normalised text, which outlives them.
  class Tokens {
   public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // An index past the last token reads as an empty token.
    std::string_view operator[](std::size_t i) const {
      return i < count_ ? std::string_view(items_[i].data, items_[i].size) : std::string_view();
    }
    void Split(std::string_view text, const ByteSet& separators);

   private:
    TokenSpan items_[kMaxTokens];  // the first count_ hold the tokens
    std::size_t count_ = 0;
  };
  struct CommandEntry {
    std::string_view name;
    int minTokens;  // name included; 0: the command checks for itself
    bool odd;       // parameters come in pairs
    int (CScenarioProcessor::*handler)(const Tokens&, CmdErr&);
  };
  // The command table, searched in its order.
  static const CommandEntry* FindCommand(std::string_view name);
  // Normalises (into err.strText), splits and applies the count rule; raises the frame's CmdErr.
  // The command named, or nullptr for a name no command has.
  static const CommandEntry* CommandFrame(std::string_view text, Tokens& tokens, CmdErr& err);
  int CmdCgBg(const Tokens& t, CmdErr& err);
  int CmdChar(const Tokens& t, CmdErr& err);
  int CmdCharClear(const Tokens& t, CmdErr& err);
  int CmdCg(const Tokens& t, CmdErr& err);
  int CmdSabun(const Tokens& t, CmdErr& err);
  int CmdLd(const Tokens& t, CmdErr& err);
  int CmdLd2(const Tokens& t, CmdErr& err);
  int CmdFi(const Tokens& t, CmdErr& err);
  int CmdFo(const Tokens& t, CmdErr& err);
  int CmdOl(const Tokens& t, CmdErr& err);
  int CmdFlip(const Tokens& t, CmdErr& err);
  int CmdJump(const Tokens& t, CmdErr& err);
  int CmdIf(const Tokens& t, CmdErr& err);
  int CmdParamater(const Tokens& t, CmdErr& err);
  int CmdGoto(const Tokens& t, CmdErr& err);
  int CmdSound(const Tokens& t, CmdErr& err);
  int CmdSoundStop(const Tokens& t, CmdErr& err);
  int CmdSoundCtrl(const Tokens& t, CmdErr& err);
  int CmdWait(const Tokens& t, CmdErr& err);
  int CmdJumpText(const Tokens& t, CmdErr& err);
  int CmdGotoText(const Tokens& t, CmdErr& err);
  int CmdTextMode(const Tokens& t, CmdErr& err);
  int CmdTextSpeed(const Tokens& t, CmdErr& err);
  int CmdEnding(const Tokens& t, CmdErr& err);
  // Shared by the event-picture commands: the current picture and the seen-CG list.
  void RecordEventPicture(const std::string& name);
  // Fills the choice lists from (text, target) pairs; `withinFile` checks labels of this file.
  void OfferChoices(const Tokens& t, bool withinFile);

  const EngineContext context_;
  CDisplayOperations* display_ = nullptr;
  CMusicControl* soundManager_ = nullptr;
  CUserDataOperations* userData_ = nullptr;
  CGameFlow* gameFlow_ = nullptr;
  CReadRecord* readRecord_ = nullptr;
  std::unique_ptr<CParamaterViewer> paramViewer_;
  CMacroDefinitions macros_{context_.author.Names};  // macroErrors, aliasTable, macroTable
  CTempFileList tempFiles_;
  int SP_Phase = SP_PHASE_INIT;
  std::string scenarioName_;
  CScriptCursor script_;
  std::string scriptPath_;
  int reloadMacros_ = 0;
  int running_ = 0;
  std::string eventPictureName_;
  CLabelIndex labelIndex_;
  std::vector<ChoiceTarget> choices_;
  CScenarioParams params_;
  int commandPending_ = 0;
  CLabelHistory passedLabels_;
  int musicTrack_ = -1;
  CNameList seenCGList_{true};
  CNameList endingList_{true};
  int requestedDisplayPhase_ = 0;
  std::uint64_t jumpCount_ = 0;
  std::uint64_t stepBound_ = 0;
  std::function<void()> onRunaway_;
  std::uint64_t stepsWithoutWait_ = 0;
  std::int64_t stepClock_ = -1;
  // Buffers the step's text and command keep between steps, so a step allocates none.
  std::string spareText_;
  std::string spareCommand_;
  std::string spareNormalised_;
  // A scenario's inflated text and its expanded copy keep their memory from one open to the next.
  CZStream inflater_;
  std::string expanded_;
  bool created_ = false;
};
