// What the processor asks of the display window: scene, text, choice and movie operations.
#pragma once

#include <string>

namespace platform {
class Window;
}

// Values of VC_Phase: the state of the message window and the game menu.
enum VC_PhaseValue : int {
  VC_PHASE_IDLE = 0,
  VC_PHASE_TEXT = 1,        // a text block is being revealed
  VC_PHASE_WAIT_CLICK = 2,  // the end of a message waits for a click
  VC_PHASE_CHOICE = 3,      // the choice list is shown
  VC_PHASE_HIDDEN = 4,      // the right button hid the message window
  VC_PHASE_MENU = 5,        // the game menu is open over the story
};

// Implemented by CVideoController. The processor calls these on the UI thread and learns of
// completions only through the messages the display posts back (WM_SP_TEXT_DONE, …).
// Names arrive upper-cased. The picture names of ShowBackground, ShowEventCG and LoadLayerPicture
// arrive alias-resolved (a &SABUN picture is made from the resolved event picture's name). The
// character names, costumes and poses of ShowCharacter and ClearCharacter arrive as the script
// wrote them: the display resolves them with the alias table it is handed and keeps the
// unresolved names in its character list, its costume memory and the scene record. An empty
// effect name means "none".
class CDisplayOperations {
 public:
  // Scene kinds: what the work pictures hold.
  enum SceneKind { SCENE_NONE = 0, SCENE_WHITE = 1, SCENE_EVENT = 2, SCENE_BACKGROUND = 3 };
  // Output modes of the text reveal.
  enum OutputMode { OUTPUT_NORMAL = 0, OUTPUT_FAST = 1, OUTPUT_SLOW = 2 };

  virtual ~CDisplayOperations() = default;

  // The display window: target of WM_VC_SET_PHASE and owner of the processor's message boxes.
  virtual platform::Window& DisplayWindow() = 0;
  // The display's own phase (VC_Phase), shown by the parameter viewer.
  virtual VC_PhaseValue GetVCPhase() const = 0;

  // ---- scene ----
  // Forgets characters, costumes, text speed override, fast output and the choice selection.
  virtual void ResetScene() = 0;
  // New background; all characters leave. 0, or -1 when the picture cannot be loaded.
  virtual int ShowBackground(const std::string& name, const std::string& effect) = 0;
  // An empty costume means "the one remembered for this character". 0, -1, or -10 when the
  // character has no costume yet.
  virtual int ShowCharacter(const std::string& name, const std::string& pose, const std::string& costume,
                            const std::string& effect) = 0;
  virtual int ClearAllCharacters(const std::string& effect) = 0;
  // 0, or -1 when no character of that name is on screen.
  virtual int ClearCharacter(const std::string& name, const std::string& effect) = 0;
  // Without an effect the screen fades out and the picture overlaps in.
  virtual int ShowEventCG(const std::string& name, const std::string& effect) = 0;
  // Loads into numbered picture slot `slot` without showing it.
  virtual int LoadLayerPicture(int slot, const std::string& name) = 0;
  virtual void SetSceneKind(SceneKind kind) = 0;
  virtual int FadeIn() = 0;
  // Does nothing when the screen is already faded out.
  virtual int FadeOut() = 0;
  virtual int FadeOutWhite() = 0;
  virtual int Overlap() = 0;
  virtual int Flip() = 0;

  // ---- message window ----
  // Reveals one text block; WM_SP_TEXT_DONE follows its last character. `textTag` is kept with
  // the scene; the script reader passes 0.
  virtual void StartText(const std::string& text, const std::string& speaker, int noBrackets, int textTag) = 0;
  // Whether the block StartText is given next was read in an earlier play of the game: the
  // player's skip mode hurries through read text only.
  virtual void SetTextRead(bool read) = 0;
  // Waits for a click (or Control, Space, Enter); WM_SP_WAIT_DONE follows.
  virtual void WaitClick() = 0;
  virtual void ClearChoices() = 0;
  virtual void AddChoice(const std::string& text) = 0;
  // Draws the choice list; the pick arrives as WM_SP_CHOICE_SELECTED with its index.
  virtual void ShowChoices() = 0;
  // OUTPUT_NORMAL (a click hurries the text) or OUTPUT_SLOW (it cannot be hurried).
  virtual void SetOutputMode(OutputMode mode) = 0;
  // Milliseconds per character while `enabled`; otherwise the message-speed preference rules.
  virtual void SetSpeedOverride(int periodMs, bool enabled) = 0;

  // ---- movies ----
  // 0 when the movie runs, -1 when it cannot be played; WM_SP_MOVIE_DONE follows its end.
  virtual int PlayMovie(const std::string& fileName) = 0;
  // Harmless when no movie plays.
  virtual void StopMovie() = 0;
  // The screen as the display leaves it after its own movie ends (white, movie background set).
  virtual void RestoreScreenAfterMovie() = 0;
};
