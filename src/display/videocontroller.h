// The display window: the game's one visible window, owner of every picture and of the effects.
//
// It keeps the scene (background or event picture with up to two characters), reveals story
// text in the message window one character per text-timer tick, shows choices, takes the
// player's mouse and keys, and reports to the processor with posted messages. Everything runs on
// the UI thread: the text ticks are window timers, so no tick ever overlaps another handler.
// Sources by concern: videocontroller.cpp (window, painting, screen modes), _input.cpp (mouse,
// keys, blink timer), _scene.cpp (scene operations, scene record), _pictures.cpp (picture files),
// messagewindow.cpp (text and choices), _comforts.cpp (text history, skip and auto modes: the
// player's comforts on keys the original never used).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/enginecontext.h"
#include "display/dib.h"
#include "display/effects.h"
#include "display/picturecache.h"
#include "display/scene.h"
#include "platform/textrenderer.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "platform/windowsurface.h"
#include "savedata/scenerecord.h"
#include "scenario/aliastable.h"
#include "scenario/displayoperations.h"
#include "scenario/phases.h"
#include "scenario/processormessages.h"

class CSystemScreen;

class CVideoController : public platform::Window, public CDisplayOperations, public CSceneRecord {
 public:
  // Which configured folder is searched first for a picture name.
  enum PictureKind { PICTURE_GENERAL = 0, PICTURE_CHARACTER = 1, PICTURE_BACKGROUND = 2, PICTURE_EVENT = 3 };
  // Picture slots that callers address by number; any other number means the screen.
  enum PictureSlot { SLOT_SCREEN = 0, SLOT_WORK1 = 1, SLOT_WORK2 = 2, SLOT_SECOND_BUFFER = 5 };

  static constexpr CRect kMessageRect{10, 300, 630, 470};
  static constexpr CRect kTextRect{20, 310, 620, 460};
  static constexpr int kIconSize = 32;
  static constexpr std::uintptr_t kBlinkTimerId = 0x1001;
  static constexpr std::uint32_t kBlinkPeriodMs = 400;
  static constexpr std::uintptr_t kTextTimerId = 0x1002;
  static constexpr std::uintptr_t kAutoTimerId = 0x1003;
  // Text blocks and choices the history keeps; a page is one block, so this is that many pages.
  static constexpr std::size_t kHistoryEntries = 200;
  // Where the history's lines stand: the screen less a margin, lines of the display font.
  static constexpr CRect kHistoryRect{20, 30, 620, 455};
  static constexpr std::uint32_t kVersionCommand = SC_VC_VERSION_INFO;
  // Commands a click off the buttons sends to the current system screen.
  static constexpr int kRightClickCommand = 17;
  static constexpr int kLeftClickCommand = 18;

  // The settings, the window surface, the boxes and the screen modes come from `context`; the
  // window lives on its queue. Fills the effect registry.
  explicit CVideoController(const EngineContext& context);
  ~CVideoController() override;

  // ---- window (videocontroller.cpp) ----
  // Makes the window, its back buffers, pictures, font and timers; 1, or 0 when the window or a
  // back buffer cannot be made. `processor` receives every report.
  int Create(platform::Window& processor);
  // The destruction sequence (WM_DESTROY); the processor is told with WM_SP_VC_DESTROYED.
  void DestroyWindow();
  bool IsWindow() const { return created_; }
  // Moves rect by the configured window position and back inside a desktop of the given size,
  // when the desktop is larger than rect both ways; stores the position it ends at.
  void FitWindowToScreen(CRect& rect, int desktopWidth, int desktopHeight);
  // 0 window, 1 full screen; 1 on success, 0 when window mode cannot be restored.
  int ChangeScreenMode(int mode);
  // Runs the named effect from source slot to destination slot; -1 for an unknown effect or a
  // missing picture.
  int ScreenUpdate(int destinationSlot, int sourceSlot, std::string_view effect);
  // Ends a click wait: WM_SP_WAIT_DONE to the processor.
  void Advance();
  // Paints the whole screen picture and the buttons on the window at once.
  void Repaint();
  // Copies part of the screen picture to the window and shows it.
  void ShowScreenRect(int x, int y, int w, int h);
  // The current system screen (the screen dispatcher), or none.
  void SetSystemScreen(CSystemScreen* screen) { systemScreen_ = screen; }
  // The pointer's show count, as the system keeps it: visible while it is 0 or more. Returns the
  // new count.
  int ShowCursor(bool show);
  int cursorCount() const { return cursorCount_; }
  // Set while the system screens keep the pointer hidden; transitions then leave it alone.
  void SetCursorHiddenFlag(bool hidden) { cursorHidden_ = hidden; }
  bool cursorHiddenFlag() const { return cursorHidden_; }
  // What the window shows now (the screen with the buttons over it) becomes the screen picture.
  void CaptureWindow();
  // The end button of the title: the window goes without asking the player.
  void CloseWithoutAsking();
  // The script's aliases, which name the character pictures; none means names stand as they are.
  void SetAliasTable(const CAliasTable* table) { aliasTable_ = table; }
  // Told when the options overlay has changed the comforts (the music volume lives elsewhere).
  void SetComfortsChanged(std::function<void()> changed) { comfortsChanged_ = std::move(changed); }

  // ---- pictures (videocontroller_pictures.cpp) ----
  // The relative path of the first existing candidate for a picture name (trimmed and upper-cased,
  // tried under each folder of the kind's order with .OGF, .png, .bmp and the name's own
  // extension); the normalised name itself, logged, when there is none.
  std::string FindPictureFile(std::string_view name, int kind) const;
  // The character picture's relative path, names replaced by their aliases.
  std::string CharacterPictureName(const std::string& name, const std::string& costume, const std::string& pose) const;
  // Loads a picture below the game folder into target; the result of CDib::Load, logged. A
  // picture decoded before and unchanged on disk comes from the cache, which keeps up to
  // PictureCacheSize MiB.
  int LoadPicture(CDib& target, std::string_view relativePath);
  const CPictureCache& pictureCache() const { return pictureCache_; }
  int LoadLayerPicture(int slot, std::string_view relativePath);
  // A path as the game's files are opened: relative ones below the game folder.
  static std::string GameFilePath(std::string_view path);

  CDib& Picture(int slot);
  CDibSection& screen() { return screen_; }
  CDibSection& secondBuffer() { return secondBuffer_; }
  const CEffectRegistry& effects() const { return effects_; }
  CDib& blackPicture() { return black_; }
  CDib& whitePicture() { return white_; }

  // ---- scene (videocontroller_scene.cpp) ----
  // Draws a character onto destination (see CSprite) and repaints the window.
  void PutCharacter(CDib& destination, const CSprite& picture, int centreX);
  // The scene record of the save files: written, or read and rebuilt on the screen (a record
  // that runs past its data throws CArchiveError and changes nothing).
  void SerializeScene(CArchiveWriter& ar) override;
  void SerializeScene(CArchiveReader& ar) override;
  int sceneKind() const { return sceneKind_; }
  const std::string& sceneName() const { return sceneName_; }
  const std::vector<CSceneCharacter>& characters() const { return characters_; }
  const std::vector<CCostumeMemory>& costumeMemory() const { return costumes_; }

  // ---- message window (messagewindow.cpp) ----
  void StartText(const std::string& text, const std::string& speaker, int noBrackets, int textTag) override;
  // (Re)starts the text timer with the given period.
  void StartRevealTimer(std::uint32_t periodMs);
  // Ends the block: the timer stops and the processor hears WM_SP_TEXT_DONE.
  void StopReveal();
  // One text-timer tick: draws the next character.
  void RevealTick();
  void WaitClick() override;
  void ShowChoices() override;
  // Halves the brightness of the message window's outer rectangle (bounds included) from the
  // scene into destination (null: the screen); the scene is work picture 1 unless given, and the
  // black picture while nothing is shown.
  void DrawMessageBackground(CDib* destination, const CDib* scenePicture);
  // Shifts the colour bytes of a rectangle (bounds included) right by `shift` bits.
  void DimRect(CDib* picture, const CRect& rect, int shift);
  // One line of text with the display font, transparent background, into a picture.
  void DrawText(CDib& picture, int x, int y, std::string_view text, platform::ColorRef colour);
  // One line in a box of a picture with a font of its own, vertically centred, black on the white
  // of its cells as a window's default colours draw it: the system screens' lists.
  void DrawTextInBox(CDib& picture, platform::TextRenderer& font, const CRect& box, std::string_view text,
                     platform::TextAlign align);
  // The width of a text as one line of the display font.
  int TextWidth(std::string_view text) const { return static_cast<int>(text.size()) * charStep_; }
  int lineHeight() const { return lineHeight_; }
  int averageCharWidth() const { return charStep_; }
  // The tick period the present settings give.
  std::uint32_t TickPeriod() const;
  // The message window's text rectangle for the present block (room for the speaker's name).
  CRect TextArea() const;
  // ---- the message window's layout, shared with the tools that check scripts ----
  // The text a block shows: with a speaker, a final "。" dropped and "」" added unless the block
  // ends in "」" already or the no-brackets flag is set.
  static std::string ShownText(std::string_view text, std::string_view speaker, int noBrackets);
  // The text rectangle for a speaker's name of that many bytes (0: narration).
  static CRect TextAreaFor(std::size_t speakerBytes, int charStep);
  // Whether the character `ch`, whose pen would stand at `penX`, starts a new line instead:
  // punctuation may hang into the margin.
  static bool WrapsBefore(int penX, const CRect& area, std::string_view ch);
  // The lines a block takes when revealed (StartText's text, pen steps of `charStep`).
  static int CountTextLines(std::string_view text, std::string_view speaker, int noBrackets, int charStep);
  // Where the line that starts at byte `start` of a shown text ends as the pen wraps in `area`:
  // the byte the next line starts with.
  static std::size_t LineEnd(std::string_view shown, std::size_t start, const CRect& area, int charStep);

  // ---- comforts (videocontroller_comforts.cpp) ----
  // Text of the history: an entry is a block as the message window showed it (speaker and
  // brackets included) or a choice taken; the view shows entries as lines of these.
  struct HistoryText {
    std::string text;
    bool choice = false;
  };
  // The entries wrapped as the message window wraps, a blank line between two entries.
  static std::vector<HistoryText> HistoryLines(const std::deque<HistoryText>& entries, int charStep);
  void SetTextRead(bool read) override { blockRead_ = read; }
  const std::deque<HistoryText>& history() const { return history_; }
  bool historyOpen() const { return historyOpen_; }
  // The first line the history view shows, and how many it shows at once.
  int historyTop() const { return historyTop_; }
  int HistoryPageLines() const { return kHistoryRect.Height() / lineHeight_; }
  bool skipMode() const { return skipMode_; }
  bool autoMode() const { return autoMode_; }
  // The auto mode's pause after a block of `characters` characters, in ms.
  std::uint32_t AutoPause(std::size_t characters) const;

  int outputMode() const { return outputMode_; }
  int penX() const { return penX_; }
  int penY() const { return penY_; }
  const std::string& speakerName() const { return speaker_; }
  const std::string& remainingText() const { return remaining_; }
  bool textTimerRunning() const { return textTimer_ != 0; }
  std::uint32_t textTimerPeriod() const { return textTimerPeriod_; }
  int selectedChoice() const { return selectedChoice_; }
  CRect choiceRect(std::size_t i) const { return choices_.at(i).rect; }
  int blinkState() const { return blinkState_; }
  VC_PhaseValue savedVCPhase() const { return savedVCPhase_; }
  int requestedPhase() const { return VCfrmSP_Phase; }
  int screenMode() const { return screenMode_; }
  // While the window's own player shows a movie.
  bool moviePlaying() const { return movie_ != nullptr; }
  // Set once a movie has ended: the screen shows the white picture.
  bool movieBackground() const { return movieBackground_; }
  platform::WindowSurface& surface() const { return *surface_; }
  platform::TextRenderer* font() const { return font_.get(); }

  // ---- CDisplayOperations ----
  platform::Window& DisplayWindow() override { return *this; }
  VC_PhaseValue GetVCPhase() const override { return VC_Phase; }
  void ResetScene() override;
  int ShowBackground(const std::string& name, const std::string& effect) override;
  int ShowCharacter(const std::string& name, const std::string& pose, const std::string& costume,
                    const std::string& effect) override;
  int ClearAllCharacters(const std::string& effect) override;
  int ClearCharacter(const std::string& name, const std::string& effect) override;
  int ShowEventCG(const std::string& name, const std::string& effect) override;
  int LoadLayerPicture(int slot, const std::string& name) override {
    return LoadLayerPicture(slot, std::string_view(name));
  }
  int LoadLayerPicture(int slot, const char* name) { return LoadLayerPicture(slot, std::string_view(name)); }
  void SetSceneKind(SceneKind kind) override { sceneKind_ = kind; }
  int FadeIn() override;
  int FadeOut() override;
  int FadeOutWhite() override;
  int Overlap() override;
  int Flip() override;
  void ClearChoices() override;
  void AddChoice(const std::string& text) override;
  void SetOutputMode(OutputMode mode) override { outputMode_ = mode; }
  void SetSpeedOverride(int periodMs, bool enabled) override;
  int PlayMovie(const std::string& fileName) override;
  void StopMovie() override;
  void RestoreScreenAfterMovie() override;

  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  struct Choice {
    std::string text;
    CRect rect;
  };

  // ---- the movie (videocontroller_movie.cpp) ----
  // The movie's graph has news: a completion ends the movie on the white picture.
  void OnGraphEvent();

  // ---- handlers (videocontroller_input.cpp) ----
  void OnBlinkTimer();
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnRButtonUp(int x, int y);
  void OnMouseMove(int x, int y, bool leftHeld);
  void OnKeyDown(int key);
  // The gamepad's step: the pointer goes to the next choice or button that way.
  void OnPointerStep(platform::WPARAM step);
  // F12: what the window shows (`shown`, a box over it included), as a PNG in the per-user
  // screenshots folder.
  void SaveScreenshot(const platform::PixelView& shown);
  // F1: the options overlay, and what the player chose in it put into effect.
  void ShowOptions();
  void OnSysKeyDown(int key);
  // Alt+Enter and the overlay: the window or full screen; the mode stays as it was when the
  // switch fails.
  void SwitchDisplayMode(int mode);
  void OnChar(platform::WPARAM ch, platform::LPARAM lParam);
  // ---- handlers (videocontroller.cpp) ----
  void OnActivateApp(bool active);
  void OnMove();
  void OnClose();
  void OnSysCommand(platform::WPARAM id);
  void OnDestroy();

  // Returns from the hidden window or the menu to the saved phase with the saved screen.
  void RestoreSavedPhase();
  // Work picture 1, or the black picture while nothing is shown.
  CDib& ScenePicture();
  // Lays the characters out, rebuilds work picture 1 from work picture 2 and draws them.
  void ComposeScene();
  // Runs the transition when the effect is registered; nothing is shown yet otherwise.
  void RunTransition(const std::string& effect);
  bool IsRegisteredEffect(std::string_view effect) const;
  void RememberCostume(const std::string& name, const std::string& costume);
  // Draws text with the message window's drop shadow into the screen picture.
  void DrawShadowedText(int x, int y, std::string_view text);
  bool ControlHeld() const;
  // Control, or the skip mode over a block it may pass: the text runs fast and waits end.
  bool Hurried() const { return ControlHeld() || SkipsThisBlock(); }

  // ---- comforts (videocontroller_comforts.cpp) ----
  // Whether the comforts take the story's input now: the story is shown and waits for the player.
  bool InStory() const { return VCfrmSP_Phase == SP_PHASE_SCENARIO; }
  // An input message while the history is open: scrolls or closes it. True when it was taken
  // (every input is, so nothing underneath moves).
  bool HistoryInput(std::uint32_t msg, platform::WPARAM wParam);
  // The wheel outside the history (delta up positive, 120 a notch): up opens it.
  void OnMouseWheel(int delta);
  // F2, F3, PageUp, and any key while the auto mode runs (it ends it); true when the key is done.
  bool ComfortKey(int key);
  // A click in the story while the auto mode runs ends it; true when the click is used up so.
  bool EndsAutoMode();
  void RememberInHistory(std::string text, bool choice);
  // After StartText: the block goes into the history, its auto pause is measured and the skip
  // mode ends on a block it may not pass.
  void OnBlockStarted();
  // The processor has announced a phase: outside the story every comfort ends, and the title
  // forgets the history.
  void OnStoryPhase();
  void OpenHistory();
  void CloseHistory();
  void ScrollHistory(int lines);
  // Draws the history view over the darkened screen onto the window.
  void ShowHistory();
  bool SkipsThisBlock() const;
  void SetSkipMode(bool on, const char* why);
  void SetAutoMode(bool on);
  // The mark of the auto and skip modes over the window while either is on (never in its pixels),
  // and none otherwise.
  void ShowModeMark();
  // Starts the auto mode's pause when the story waits for a click.
  void StartAutoPause();
  void OnAutoTimer();

  const EngineContext context_;
  platform::Window* processor_ = nullptr;
  std::unique_ptr<platform::WindowSurface> surface_;
  CSystemScreen* systemScreen_ = nullptr;
  const CAliasTable* aliasTable_ = nullptr;
  bool created_ = false;
  int screenMode_ = 0;
  bool movieBackground_ = false;
  // The movie player while a movie plays, and whether it has reported its end.
  std::unique_ptr<platform::MoviePlayer> movie_;
  bool movieComplete_ = false;
  bool cursorHidden_ = false;
  int cursorCount_ = 0;
  bool closing_ = false;
  std::function<void()> comfortsChanged_;
  bool active_ = false;
  CEffectRegistry effects_;
  VC_PhaseValue VC_Phase = VC_PHASE_IDLE;
  VC_PhaseValue savedVCPhase_ = VC_PHASE_IDLE;
  int VCfrmSP_Phase = 0;

  // pictures
  CDibSection screen_;
  CDib work1_;
  CDib work2_;
  CDibSection secondBuffer_;
  CDib white_;
  CDib black_;
  CPictureCache pictureCache_;

  // scene
  int sceneKind_ = SCENE_BACKGROUND;
  std::string sceneName_;
  std::vector<CSceneCharacter> characters_;
  std::vector<CCostumeMemory> costumes_;

  // text
  std::unique_ptr<platform::TextRenderer> font_;
  int lineHeight_ = 25;
  int charStep_ = 12;
  std::string speaker_;
  int noBrackets_ = 0;
  std::string remaining_;
  std::int32_t textTag_ = 0;
  int penX_ = -1;
  int penY_ = -1;
  std::size_t lastBytes_ = 0;  // bytes of the character drawn last
  bool firstTick_ = false;
  std::uintptr_t textTimer_ = 0;
  std::uint32_t textTimerPeriod_ = 0;
  int outputMode_ = OUTPUT_NORMAL;
  int speedOverride_ = 0;
  bool speedOverrideOn_ = false;

  // wait indicator
  CDib waitIcon_;
  std::vector<std::uint8_t> waitIconMask_;  // 1 where the icon covers the pixel, rows top-down
  CDib waitBackground_;
  int blinkState_ = 0;

  // choices
  std::vector<Choice> choices_;
  int selectedChoice_ = -1;

  // comforts
  std::deque<HistoryText> history_;
  bool historyOpen_ = false;
  std::vector<HistoryText> historyLines_;
  int historyTop_ = 0;
  CDib historyBackdrop_;                  // the screen darkened, under the history's lines
  std::vector<std::uint8_t> historyUnder_;  // the window's pixels when the history opened
  bool blockRead_ = false;                // the present block was read in an earlier play
  bool skipMode_ = false;
  bool autoMode_ = false;
  std::size_t blockCharacters_ = 0;       // characters of the present block, for the auto pause
};
