// The self-playing display of --autoplay.
#include "app/autoplayer.h"

#include "display/videocontroller.h"
#include "screens/screendispatcher.h"
#include "platform/messagequeue.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"

namespace {

using namespace platform;

// Choice lines start at the top of the text rectangle, one line of the message font (25 pixels
// high) each; the middle of a line stays inside it even if the font is a pixel taller.
constexpr int kChoiceTop = CVideoController::kTextRect.top;
constexpr int kChoiceLineHeight = 25;

}  // namespace

CAutoPlayer::CAutoPlayer(CDisplayOperations& display, Window& processor, std::optional<std::uint32_t> seed)
    : display_(display), processor_(processor), phaseWatch_(*this, processor.queue()) {
  if (seed) random_.emplace(*seed);
}

std::pair<int, int> CAutoPlayer::ChoicePoint(int index) {
  return {320, kChoiceTop + index * kChoiceLineHeight + kChoiceLineHeight / 2};
}

void CAutoPlayer::WaitClick() {
  display_.WaitClick();
  ++waitsAnswered_;
  Window& w = display_.DisplayWindow();
  w.PostMessage(WM_KEYDOWN, VK_RETURN, 1);
  w.PostMessage(WM_KEYUP, VK_RETURN, 1);
}

void CAutoPlayer::ClearChoices() {
  display_.ClearChoices();
  choiceCount_ = 0;
}

void CAutoPlayer::AddChoice(const std::string& text) {
  display_.AddChoice(text);
  ++choiceCount_;
}

void CAutoPlayer::ShowChoices() {
  display_.ShowChoices();
  if (choiceCount_ == 0) {
    // A list with nothing to pick can never go on: end instead of waiting for ever.
    processor_.PostMessage(WM_CLOSE);
    return;
  }
  const int index = random_ ? static_cast<int>((*random_)() % static_cast<std::uint32_t>(choiceCount_)) : 0;
  const auto [x, y] = ChoicePoint(index);
  Window& w = display_.DisplayWindow();
  w.PostMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
  w.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  w.PostMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
  ++choicesPicked_;
}

LRESULT CAutoPlayer::PhaseWatch::WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = owner_.display_.DisplayWindow().SendMessage(msg, wParam, lParam);
  if (msg == WM_VC_SET_PHASE) {
    if (wParam == SP_PHASE_SCENARIO) owner_.storySeen_ = true;
    if (wParam == SP_PHASE_TITLE && owner_.storySeen_ && !owner_.closeSent_) {
      owner_.closeSent_ = true;
      owner_.processor_.PostMessage(WM_CLOSE);
    } else if (wParam == SP_PHASE_TITLE && !owner_.storySeen_) {
      // The title's start, as a click on it would send it.
      owner_.display_.DisplayWindow().PostMessage(WM_COMMAND, CScreenDispatcher::CMD_TITLE_START, 0);
    }
  }
  return result;
}
