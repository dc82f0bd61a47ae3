// CVideoController as a window: creation, painting, transitions, screen modes, activation, close.
#include "display/videocontroller.h"

#include <algorithm>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/systemscreen.h"
#include "display/versiondialog.h"
#include "display/waiticon.h"
#include "platform/backend.h"
#include "platform/messagebox.h"
#include "platform/textrenderer.h"
#include "scenario/processormessages.h"

namespace {

// Runs the display window over off-screen pictures: screen_ holds what is on show, and Repaint
// puts it on the surface with the system screen's buttons on top. Create builds the surface,
// pictures, font and blink timer, and sets created_ near its end; from then until OnDestroy clears
// it, WindowProc routes messages to the handlers and to systemScreen_. The processor hears of
// finished waits and of the window's end through posted messages. Window position and display mode
// are kept in context_.player, which the move, activation and mode-change code share.
constexpr const char* kWindowName = "VideoController";
// The keyboard messages a phase change drops: key down to the last input-method key message.
constexpr std::uint32_t kLastKeyMessage = 0x108;

// Mode words of ChangeDisplayMode: depth in bits 0..3, 640x480 in bits 4..15, then the flags.
constexpr std::uint32_t kMode640x480 = 1u << 4;
constexpr std::uint32_t kModeFullScreen = 1u << 16;
constexpr std::uint32_t kModeTest = 1u << 17;
constexpr std::uint32_t kDepth32 = 1, kDepth24 = 2, kDepth16 = 3;

// A picture the scene cannot do without ("black" or "white") stands in plainly when the game
// folder lacks it, so nothing downstream works on an empty picture.
void EnsurePlainPicture(CDib& picture, std::uint8_t value) {
  if (!picture.IsEmpty() && picture.HasWholeRows()) return;
  if (picture.Create(platform::WindowSurface::kWidth, platform::WindowSurface::kHeight, 24) != 0) return;
  // One byte value fills every channel alike, so 0x00 gives black and 0xFF gives white.
  std::fill(picture.pixels(), picture.pixels() + picture.pixelSize(), value);
}

}  // namespace

CVideoController::~CVideoController() {
  if (created_) {
    KillTimer(kBlinkTimerId);
    KillTimer(kTextTimerId);
    KillTimer(kAutoTimerId);
  }
}

int CVideoController::Create(platform::Window& processor) {
  processor_ = &processor;
  RegisterEngineWindowClass(kWindowName);
  const AuthorSettings& author = context_.author;
  std::string title = author.SubSystemName;
  if (author.IsDebugMode()) title = std::string("ORVEX - ") + kWindowName + " / " + author.SubSystemName;

  surface_ = context_.backend.CreateWindowSurface();
  if (!surface_) return 0;
  CRect rect{0, 0, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight};
  const auto [desktopWidth, desktopHeight] = surface_->DesktopSize();
  FitWindowToScreen(rect, desktopWidth, desktopHeight);
  surface_->SetTitle(title);
  surface_->Move(rect.left, rect.top);
  surface_->SetInputTarget(this);
  surface_->SetBoxScreenshotHandler([this](const platform::PixelView& shown) { SaveScreenshot(shown); });
  surface_->SetScaling(context_.comforts.Scaling);

  const CRect area{0, 0, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight};
  if (screen_.CreateSection(area, 24, 0) == 0 || secondBuffer_.CreateSection(area, 24, 0) == 0) return 0;

  ResetScene();
  LoadPicture(black_, FindPictureFile("black", PICTURE_GENERAL));
  LoadPicture(white_, FindPictureFile("white", PICTURE_GENERAL));
  EnsurePlainPicture(black_, 0x00);
  EnsurePlainPicture(white_, 0xFF);
  screen_.CopyPixelsFrom(black_);
  work2_.CopyFrom(black_);
  work1_.CopyFrom(black_);
  penX_ = penY_ = -1;

  std::string fontError;
  font_ = platform::TextRenderer::Create(author.FontFace, &fontError);
  if (font_) {
    lineHeight_ = font_->metrics().tmHeight;
    charStep_ = font_->metrics().tmAveCharWidth;
  } else {
    Log("Font: %s\n", fontError.c_str());
  }
  waitBackground_.Create(kIconSize, kIconSize, 24);
  MakeWaitIcon(waitIcon_, waitIconMask_);

  created_ = true;
  surface_->Show(true);
  Repaint();
  SetBackgroundTimer(kBlinkTimerId, kBlinkPeriodMs);
  return 1;
}

// Safe to call twice: OnDestroy clears created_, so a second call returns at once and the
// processor is told only once.
void CVideoController::DestroyWindow() {
  if (!created_) return;
  OnDestroy();
}

void CVideoController::OnDestroy() {
  Log("%s", SJIS("VideoController終了処理実行中\n"));
  if (VCfrmSP_Phase == SP_PHASE_OPENING_MOVIE) StopMovie();
  KillTimer(kBlinkTimerId);
  KillTimer(kTextTimerId);
  KillTimer(kAutoTimerId);
  textTimer_ = 0;
  created_ = false;
  surface_->Show(false);
  surface_->SetInputTarget(nullptr);
  surface_->SetBoxScreenshotHandler(nullptr);
  if (processor_) processor_->PostMessage(WM_SP_VC_DESTROYED);
}

void CVideoController::FitWindowToScreen(CRect& rect, int desktopWidth, int desktopHeight) {
  if (desktopWidth <= rect.Width() || desktopHeight <= rect.Height()) return;
  const int w = rect.Width();
  const int h = rect.Height();
  // A position from a damaged configuration may be any number; beyond the screen it is pushed back
  // to the same place, so it is brought near first and the sums cannot overflow.
  const int x = std::clamp(context_.player.WindowPosX, -desktopWidth, desktopWidth);
  const int y = std::clamp(context_.player.WindowPosY, -desktopHeight, desktopHeight);
  rect = {rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
  if (rect.left < 0) rect = {0, rect.top, w, rect.bottom};
  if (rect.top < 0) rect = {rect.left, 0, rect.right, h};
  if (rect.right > desktopWidth) rect = {desktopWidth - w, rect.top, desktopWidth, rect.bottom};
  if (rect.bottom > desktopHeight) rect = {rect.left, desktopHeight - h, rect.right, desktopHeight};
  context_.player.WindowPosX = rect.left;
  context_.player.WindowPosY = rect.top;
  Log("WindowPos:(%d,%d)-(%d,%d)\n", rect.left, rect.top, rect.right, rect.bottom);
}

// Mode 0 is the window and any other value is full screen. screenMode_ changes only at the end, so
// a failed return to the desktop leaves it at the old mode and gives 0.
int CVideoController::ChangeScreenMode(int mode) {
  Log("ChangeScreenMode param=%d\n", mode);
  if (mode == screenMode_) {
    Log("%s", SJIS("ChangeScreenMode  同一モードのためスクリーンモード変更は行いません\n"));
    return 1;
  }
  if (mode == 0) {
    // Restoring the desktop moves the window; the player's position is put back afterwards.
    const int x = context_.player.WindowPosX;
    const int y = context_.player.WindowPosY;
    if (!context_.backend.ChangeDisplayMode(0)) {
      context_.backend.boxes().Show(SJIS("通常スクリーンモードへの復帰に失敗しました。"), context_.author.SubSystemName,
                                    platform::MB_OK);
      return 0;
    }
    context_.player.WindowPosX = x;
    context_.player.WindowPosY = y;
    surface_->SetFullScreen(false);
    surface_->Move(context_.player.WindowPosX, context_.player.WindowPosY);
    Repaint();
  } else {
    for (const std::uint32_t depth : {kDepth32, kDepth24, kDepth16}) {
      // Each depth is tested before it is set, and the first one accepted ends the search. For 32
      // bits the test word is 0x20011 and the word that sets the mode is 0x10011.
      if (context_.backend.ChangeDisplayMode(depth | kMode640x480 | kModeTest)) {
        context_.backend.ChangeDisplayMode(depth | kMode640x480 | kModeFullScreen);
        break;
      }
    }
    surface_->SetFullScreen(true);
    surface_->Show(true);
    Repaint();
  }
  screenMode_ = mode;
  return 1;
}

// Returns -1 for an unknown effect name or an empty picture, before anything is drawn, and 0
// otherwise.
int CVideoController::ScreenUpdate(int destinationSlot, int sourceSlot, std::string_view effect) {
  // A string_view need not end in a zero byte, so it is copied before c_str() is taken.
  const std::string name(effect);
  CEffectRegistry::Entry entry;
  if (effects_.Find(name.c_str(), &entry) < 0) return -1;
  CDib& destination = Picture(destinationSlot);
  CDib& source = Picture(sourceSlot);
  if (destination.IsEmpty() || source.IsEmpty()) return -1;
  // Without waiting there is no transition: the source is copied whole and shown at once, though
  // the effect name must still be a known one.
  if (context_.author.MessageNoWait) {
    destination.CopyPixelsFrom(source);
    Repaint();
    return 0;
  }
  EffectParams params;
  params.window = surface_.get();
  params.destination = &destination;
  params.source = &source;
  params.clock = &context_.backend.clock();
  params.simd = UseSimdEffects(context_.author);
  params.boxes = &context_.backend.boxes();
  params.boxTitle = context_.author.SubSystemName;
  // The cursor is hidden for the effect only if it is not hidden already; the test is repeated
  // afterwards so that the count in ShowCursor stays balanced.
  if (!cursorHidden_) ShowCursor(false);
  entry.function(params);
  if (!cursorHidden_) ShowCursor(true);
  return 0;
}

// Keeps a count rather than a flag, so every hide needs its own show. From 0, two hides give -2,
// one show gives -1 and the cursor is still hidden; the next show brings it back at 0.
int CVideoController::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  if (surface_) surface_->ShowCursor(cursorCount_ >= 0);
  return cursorCount_;
}

void CVideoController::CaptureWindow() {
  if (!surface_) return;
  const platform::PixelView window = surface_->Pixels();
  // The smaller size bounds the copy. It runs straight through memory, so it relies on both
  // pictures having the same row layout.
  const std::size_t bytes = std::min<std::size_t>(screen_.pixelSize(), static_cast<std::size_t>(window.stride) * window.height);
  std::copy(window.bits, window.bits + bytes, screen_.pixels());
  Repaint();
}

void CVideoController::CloseWithoutAsking() {
  closing_ = true;
  DestroyWindow();
}

// Ends a wait: the blink restarts from its first state, the processor is told, and the window goes
// idle even when no processor is set.
void CVideoController::Advance() {
  blinkState_ = 0;
  if (processor_) processor_->PostMessage(WM_SP_WAIT_DONE);
  VC_Phase = VC_PHASE_IDLE;
}

void CVideoController::Repaint() {
  if (!surface_) return;
  if (historyOpen_) {
    ShowHistory();
    return;
  }
  screen_.Draw(*surface_, 0, 0);
  if (systemScreen_) systemScreen_->PaintButtons(*surface_);
  surface_->Present();
}

// Shows one rectangle of screen_ at the same place in the window. Buttons are not redrawn, so any
// inside the rectangle are covered until the next Repaint.
void CVideoController::ShowScreenRect(int x, int y, int w, int h) {
  if (!surface_) return;
  surface_->Blit(x, y, w, h, screen_.View(), x, y);
  surface_->Present();
}

// With no scene this is black_ itself, not a copy, so drawing into the result would spoil the
// shared black picture.
CDib& CVideoController::ScenePicture() { return sceneKind_ == SCENE_NONE ? black_ : work1_; }

// Needs savedVCPhase_ and secondBuffer_ to have been filled when the phase was left.
void CVideoController::RestoreSavedPhase() {
  VC_Phase = savedVCPhase_;
  screen_.CopyPixelsFrom(secondBuffer_);
  Repaint();
}

void CVideoController::OnActivateApp(bool active) {
  Log("ACTIVE_APP=%d  ScreenMode=%d\n", active ? 1 : 0, context_.player.DisplayMode);
  if (closing_) {
    context_.backend.ChangeDisplayMode(0);
    return;
  }
  // A repeated state is ignored, and during the opening movie active_ is not updated either.
  if (VCfrmSP_Phase == SP_PHASE_OPENING_MOVIE || active == active_) return;
  active_ = active;
  if (context_.player.DisplayMode != 1) return;
  // DisplayMode stays 1 while the program is in the background; that is what makes the next
  // activation go back to full screen.
  if (!active) {
    surface_->Minimize();
    ChangeScreenMode(0);
  } else if (ChangeScreenMode(1) == 0) {
    context_.player.DisplayMode = 0;
  }
}

void CVideoController::OnMove() {
  // Only moves in window mode count, so full screen does not overwrite the position the player
  // chose.
  if (context_.player.DisplayMode != 0) return;
  const auto [x, y] = surface_->Position();
  context_.player.WindowPosX = x;
  context_.player.WindowPosY = y;
}

void CVideoController::OnClose() {
  const int answer = context_.backend.boxes().Show(SJIS("プログラムを終了してもよろしいですか？"), context_.author.SubSystemName,
                                                platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
  // Any answer but OK leaves the window running.
  if (answer != platform::IDOK) return;
  closing_ = true;
  DestroyWindow();
}

void CVideoController::OnSysCommand(platform::WPARAM id) {
  if (id == kVersionCommand) {
    platform::DialogContent version = VersionDialogContent(context_.author.SubSystemName, context_.backend);
    context_.backend.boxes().ShowDialog(version);
  }
}

platform::LRESULT CVideoController::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  using namespace platform;
  if (!created_) return Window::WindowProc(msg, wParam, lParam);
  const int x = LoWord(lParam);
  const int y = HiWord(lParam);
  if (historyOpen_ && HistoryInput(msg, wParam)) return 0;
  switch (msg) {
    case WM_DESTROY:
      DestroyWindow();
      return 0;
    case WM_PAINT:
      Repaint();
      return 0;
    case WM_TIMER:
      if (wParam == kBlinkTimerId) {
        OnBlinkTimer();
      } else if (wParam == kTextTimerId && textTimer_ != 0) {
        RevealTick();
      } else if (wParam == kAutoTimerId) {
        OnAutoTimer();
      }
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y, (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(x, y);
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(x, y);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(static_cast<std::int16_t>((wParam >> 16) & 0xFFFF));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_SYSKEYDOWN:
      OnSysKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_POINTER_STEP:
      OnPointerStep(wParam);
      return 0;
    case WM_CHAR:
      OnChar(wParam, lParam);
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(wParam != 0);
      return 0;
    case WM_MOVE:
      OnMove();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_SYSCOMMAND:
      OnSysCommand(wParam);
      return 0;
    case WM_COMMAND:
      if (systemScreen_) systemScreen_->OnCommand(static_cast<int>(wParam & 0xFFFF), lParam);
      return 0;
    case WM_VC_BUTTON_HILITE:
    case WM_VC_BUTTON_UNHILITE:
      if (systemScreen_) systemScreen_->OnButtonHilite(static_cast<int>(wParam), msg == WM_VC_BUTTON_HILITE);
      return 0;
    case WM_VC_GRAPH_EVENT:
      OnGraphEvent();
      return 0;
    case WM_VC_SET_PHASE:
      VCfrmSP_Phase = static_cast<int>(wParam);
      OnStoryPhase();
      if (systemScreen_) systemScreen_->EnterPhase(VCfrmSP_Phase);
      // Clicks and keys made while the screen was built are dropped.
      queue().Remove(this, WM_MOUSEMOVE, WM_MBUTTONDBLCLK);
      queue().Remove(this, WM_KEYDOWN, kLastKeyMessage);
      return 0;
    default:
      return Window::WindowProc(msg, wParam, lParam);
  }
}
