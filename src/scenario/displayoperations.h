// What the processor asks of the display window: scene, text, choice and movie operations.
#pragma once

#include <string>

namespace platform {
class Window;
}

// Implemented by CVideoController. The processor calls these on the UI thread and learns of
// completions only through the messages the display posts back (WM_SP_TEXT_DONE, …).
// Picture names arrive upper-cased and alias-resolved; an empty effect name means "none".
class CDisplayOperations {
 public:
  virtual ~CDisplayOperations() = default;

  // The display window: target of WM_VC_SET_PHASE and owner of the processor's message boxes.
  virtual platform::Window& DisplayWindow() = 0;
  // The display's own phase (VC_Phase), shown by the parameter viewer.
  virtual int GetVCPhase() const = 0;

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
  // 0 nothing shown, 1 white, 2 event picture, 3 background scene.
  virtual void SetSceneKind(int kind) = 0;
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
  // Waits for a click (or Control, Space, Enter); WM_SP_WAIT_DONE follows.
  virtual void WaitClick() = 0;
  virtual void ClearChoices() = 0;
  virtual void AddChoice(const std::string& text) = 0;
  // Draws the choice list; the pick arrives as WM_SP_CHOICE_SELECTED with its index.
  virtual void ShowChoices() = 0;
  // 0 normal (a click hurries the text), 2 slow (it cannot be hurried).
  virtual void SetOutputMode(int mode) = 0;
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
