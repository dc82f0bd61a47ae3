// CVideoController's input: mouse buttons and moves, keys, characters and the wait indicator.
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "common/log.h"
#include "display/imagefiles.h"
#include "display/optionsdialog.h"
#include "platform/filesystem.h"
#include "display/systemscreen.h"
#include "display/videocontroller.h"
#include "display/waiticon.h"
#include "scenario/processormessages.h"

namespace {

constexpr int kOptionsKey = platform::VK_F1;          // F1

// The right and bottom edges lie outside, so a point on the border shared by two adjoining
// rectangles belongs to one of them only.
bool Contains(const CRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The target a pointer step goes to from (x, y): from off every target the nearest one; from a
// target the nearest whose middle lies that way, the sideways distance counting double; the
// same one when none lies that way; -1 without targets.
int StepTarget(const std::vector<CRect>& targets, int x, int y, platform::WPARAM step) {
  const auto middle = [](const CRect& r) { return std::make_pair((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  int from = -1;
  for (std::size_t i = 0; i < targets.size() && from < 0; ++i) {
    if (Contains(targets[i], x, y)) from = static_cast<int>(i);
  }
  int best = from;
  long bestScore = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (static_cast<int>(i) == from || targets[i].Width() <= 0 || targets[i].Height() <= 0) continue;
    const auto [tx, ty] = middle(targets[i]);
    long score = 0;
    if (from < 0) {
      score = long{tx - x} * (tx - x) + long{ty - y} * (ty - y);
    } else {
      const auto [fx, fy] = middle(targets[static_cast<std::size_t>(from)]);
      const bool across = step == platform::STEP_LEFT || step == platform::STEP_RIGHT;
      const bool backwards = step == platform::STEP_LEFT || step == platform::STEP_UP;
      const long along = (across ? tx - fx : ty - fy) * (backwards ? -1 : 1);
      if (along <= 0) continue;
      score = along + 2 * std::labs(across ? ty - fy : tx - fx);
    }
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Alt+Enter and Tab flip between window (0) and full screen (1).
int ToggledDisplayMode(int mode) { return mode == 1 ? 0 : 1; }

}  // namespace

bool CVideoController::ControlHeld() const {
  return surface_ && surface_->IsActive() && surface_->KeyHeld(platform::VK_CONTROL);
}

void CVideoController::OnBlinkTimer() {
  if (VC_Phase != VC_PHASE_WAIT_CLICK || historyOpen_) return;
  if (ControlHeld()) Advance();
  const int x = kTextRect.right - kIconSize;
  const int y = kTextRect.bottom - kIconSize;
  if (blinkState_ == 0) screen_.CopyRectTo(waitBackground_, CRect{x, y, x + kIconSize, y + kIconSize});
  // The icon goes on the window only; the screen picture never holds it.
  if (blinkState_ != 1) {
    surface_->Blit(x, y, kIconSize, kIconSize, waitBackground_.View(), 0, 0);
    blinkState_ = 1;
  } else {
    CDib composed;
    ComposeWaitIcon(composed, waitBackground_, waitIcon_, waitIconMask_);
    surface_->Blit(x, y, kIconSize, kIconSize, composed.View(), 0, 0);
    blinkState_ = 2;
  }
  surface_->Present();
}

void CVideoController::OnLButtonDown(int x, int y) {
  if (VCfrmSP_Phase == SP_PHASE_OPENING_MOVIE) {
    if (processor_) processor_->PostMessage(WM_SP_MOVIE_SKIP);
    screen_.CopyPixelsFrom(black_);
    return;
  }
  if (systemScreen_) systemScreen_->OnLButtonDown(x, y);
}

void CVideoController::OnLButtonUp(int x, int y) {
  if (EndsAutoMode()) return;
  const bool onButton = systemScreen_ && systemScreen_->OnLButtonUp(x, y);
  bool choiceTaken = false;
  switch (VC_Phase) {
    case VC_PHASE_CHOICE:
      if (selectedChoice_ >= 0) {
        choiceTaken = true;
        RememberInHistory(choices_[static_cast<std::size_t>(selectedChoice_)].text, true);
        if (processor_) processor_->PostMessage(WM_SP_CHOICE_SELECTED, static_cast<platform::WPARAM>(selectedChoice_));
        selectedChoice_ = -1;
        VC_Phase = VC_PHASE_IDLE;
        screen_.CopyPixelsFrom(ScenePicture());
        Repaint();
      }
      break;
    case VC_PHASE_HIDDEN:
      RestoreSavedPhase();
      break;
    case VC_PHASE_WAIT_CLICK:
      Advance();
      break;
    case VC_PHASE_TEXT:
      if (outputMode_ == OUTPUT_NORMAL) StartRevealTimer(1);
      break;
    default:
      break;
  }
  if (!onButton && !choiceTaken) PostMessage(platform::WM_COMMAND, kLeftClickCommand, platform::MakeLParam(x, y));
}

void CVideoController::OnRButtonUp(int x, int y) {
  if (EndsAutoMode()) return;
  if (VCfrmSP_Phase != SP_PHASE_SCENARIO) {
    PostMessage(platform::WM_COMMAND, kRightClickCommand, platform::MakeLParam(x, y));
    return;
  }
  switch (VC_Phase) {
    case VC_PHASE_IDLE:
    case VC_PHASE_WAIT_CLICK:
      savedVCPhase_ = VC_Phase;
      VC_Phase = VC_PHASE_HIDDEN;
      secondBuffer_.CopyPixelsFrom(screen_);
      screen_.CopyPixelsFrom(ScenePicture());
      Repaint();
      break;
    case VC_PHASE_HIDDEN:
      VC_Phase = VC_PHASE_MENU;
      if (systemScreen_) systemScreen_->OpenGameMenu();
      Repaint();
      break;
    case VC_PHASE_MENU:
      if (systemScreen_) systemScreen_->CloseGameMenu();
      RestoreSavedPhase();
      break;
    default:
      break;
  }
}

void CVideoController::OnMouseMove(int x, int y, bool leftHeld) {
  if (systemScreen_) systemScreen_->OnMouseMove(x, y, leftHeld);
  if (VC_Phase != VC_PHASE_CHOICE) return;
  bool changed = false;
  // The old choice is released before a new one is sought, so at most one is inverted. Inverting
  // the same rectangle again restores its colours, which is why each selection needs exactly one
  // matching release.
  if (selectedChoice_ >= 0 && !Contains(choices_[static_cast<std::size_t>(selectedChoice_)].rect, x, y)) {
    const CRect& r = choices_[static_cast<std::size_t>(selectedChoice_)].rect;
    surface_->InvertRect(r.left, r.top, r.Width(), r.Height());
    selectedChoice_ = -1;
    changed = true;
  }
  if (selectedChoice_ < 0) {
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      const CRect& r = choices_[i].rect;
      if (!Contains(r, x, y)) continue;
      surface_->InvertRect(r.left, r.top, r.Width(), r.Height());
      selectedChoice_ = static_cast<int>(i);
      changed = true;
      break;
    }
  }
  if (changed) surface_->Present();
}

void CVideoController::OnKeyDown(int key) {
  using namespace platform;
  if (ComfortKey(key)) return;
  if (VC_Phase == VC_PHASE_WAIT_CLICK && (key == VK_CONTROL || key == VK_SPACE || key == VK_RETURN)) Advance();
  if (key == VK_CANCEL && processor_) processor_->PostMessage(WM_CLOSE);
  if (key == platform::VK_F12) SaveScreenshot(surface_->Shown());
  if (key == kOptionsKey) ShowOptions();
}

void CVideoController::ShowOptions() {
  platform::MessageBoxes& boxes = context_.backend.boxes();
  const PlayerComforts shown = context_.comforts;
  const int displayMode = context_.player.DisplayMode;
  platform::DialogContent options = OptionsDialogContent(shown, displayMode);
  int answer;
  // The key list comes back to the overlay with the rows as the player left them.
  while ((answer = boxes.ShowDialog(options)) == kKeyListAnswer) {
    platform::DialogContent keys = KeyListDialogContent();
    boxes.ShowDialog(keys);
  }
  if (answer != platform::IDOK) return;
  const ChosenOptions chosen = ReadOptionsDialog(options, shown, displayMode);
  if (chosen.comforts != shown) {
    context_.comforts = chosen.comforts;
    surface_->SetScaling(context_.comforts.Scaling);
    if (comfortsChanged_) comfortsChanged_();
  }
  if (chosen.displayMode != displayMode) SwitchDisplayMode(chosen.displayMode);
}

void CVideoController::OnPointerStep(platform::WPARAM step) {
  std::vector<CRect> targets;
  if (VC_Phase == VC_PHASE_CHOICE) {
    for (const Choice& choice : choices_) targets.push_back(choice.rect);
  } else if (systemScreen_) {
    targets = systemScreen_->PointerTargets();
  }
  const auto [x, y] = surface_->CursorPos();
  const int to = StepTarget(targets, x, y, step);
  if (to < 0) return;
  const CRect& r = targets[static_cast<std::size_t>(to)];
  const int tx = (r.left + r.right) / 2, ty = (r.top + r.bottom) / 2;
  surface_->SetCursorPos(tx, ty);
  // The highlight follows the pointer as it would follow the mouse.
  OnMouseMove(tx, ty, false);
}

void CVideoController::SaveScreenshot(const platform::PixelView& shown) {
  const std::string folder = platform::UserDataFolder("screenshots");
  if (folder.empty()) {
    Log("screenshot: no screenshots folder could be made\n");
    return;
  }
  // Named by the wall-clock time; a second one within the same second gets a number.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "orvex-%Y%m%d-%H%M%S", &local);
  std::string path = folder + stamp + ".png";
  for (int n = 2; platform::PathExists(path); ++n) path = folder + stamp + "-" + std::to_string(n) + ".png";
  if (WriteWindowPicture(shown, path) == 0) {
    Log("screenshot: %s\n", path.c_str());
  } else {
    Log("screenshot: %s could not be written\n", path.c_str());
  }
}

void CVideoController::OnSysKeyDown(int key) {
  // Our window has no system menu to drop down; Alt+Space, which opens it on the original's
  // desktop, goes straight to its one item of ours.
  if (key == platform::VK_SPACE) {
    OnSysCommand(kVersionCommand);
    return;
  }
  if (key == platform::VK_RETURN) SwitchDisplayMode(ToggledDisplayMode(context_.player.DisplayMode));
}

void CVideoController::SwitchDisplayMode(int mode) {
  const int previous = context_.player.DisplayMode;
  context_.player.DisplayMode = mode;
  if (ChangeScreenMode(mode) == 0) context_.player.DisplayMode = previous;
}

void CVideoController::OnChar(platform::WPARAM ch, platform::LPARAM lParam) {
  Log("%08x / %08x / %08x\n", static_cast<unsigned>(ch), static_cast<unsigned>(lParam & 0xFFFF),
      static_cast<unsigned>((lParam >> 16) & 0xFFFF));
  if (ch == '\t') {
    context_.player.DisplayMode = ToggledDisplayMode(context_.player.DisplayMode);
    ChangeScreenMode(context_.player.DisplayMode);
  } else if (ch == 0x1B) {
    PostMessage(platform::WM_CLOSE);
  }
}
