// CVideoController's comforts for today's players, on inputs the original never used: the text
// history (wheel, PageUp), the skip mode (F3) and the auto mode (F2) with their mark. None draws
// or changes anything until its input comes.
#include <algorithm>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/messagequeue.h"

namespace {

constexpr int kAutoKey = platform::VK_F1 + 1;  // F2
constexpr int kSkipKey = platform::VK_F1 + 2;  // F3
constexpr int kWheelDelta = 120;
constexpr int kLinesPerNotch = 3;
constexpr std::string_view kOpenQuote = "\x81\x75";  // 「
constexpr std::string_view kChoiceMark = "\x81\xa8";  // →
constexpr std::string_view kMoreAbove = "\x81\xa3";   // ▲
constexpr std::string_view kMoreBelow = "\x81\xa5";   // ▼
constexpr platform::ColorRef kTextColour = 0xFFFFFF;
constexpr platform::ColorRef kChoiceColour = platform::Rgb(255, 224, 128);
constexpr platform::ColorRef kShadowColour = 0x000000;
constexpr int kShadowOffset = 2;
// The modes' mark: a plate in the top-right corner that halves the scene under it, as the message
// window does, with the mode's name in the display font.
constexpr int kMarkMargin = 8;
constexpr int kMarkPadding = 4;
constexpr unsigned kMarkPlateAlpha = 128;
// The auto mode's pause at 100 %: a second, and the time to read each character.
constexpr std::uint32_t kAutoPauseBaseMs = 1000;
constexpr std::uint32_t kAutoPausePerCharacterMs = 80;

// The shadowed text on a plate of width x height, as an overlay at (x, y): drawn once on black and
// once on white, the difference of the two is what shows through, and the black one the colour.
platform::Overlay MarkOverlay(platform::TextRenderer& font, std::string_view text, int x, int y, int width, int height) {
  const int stride = platform::PixelStride(width);
  std::vector<std::uint8_t> onBlack(static_cast<std::size_t>(stride) * height, 0x00);
  std::vector<std::uint8_t> onWhite(onBlack.size(), 0xFF);
  for (std::vector<std::uint8_t>* picture : {&onBlack, &onWhite}) {
    font.DrawTextShadowed({picture->data(), width, height, stride}, kMarkPadding, kMarkPadding, text, kTextColour,
                          kShadowColour, kShadowOffset);
  }
  platform::Overlay mark{x, y, width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int row = 0; row < height; ++row) {
    const std::size_t from = static_cast<std::size_t>(height - 1 - row) * stride;
    std::uint8_t* to = mark.bgra.data() + static_cast<std::size_t>(row) * width * 4;
    for (int col = 0; col < width; ++col, to += 4) {
      const std::size_t i = from + static_cast<std::size_t>(col) * 3;
      const unsigned text = 255u - std::min<unsigned>(255u, static_cast<unsigned>(std::max(0, onWhite[i + 1] - onBlack[i + 1])));
      for (int c = 0; c < 3; ++c) to[c] = onBlack[i + static_cast<std::size_t>(c)];
      // The plate under the text: black at half strength.
      to[3] = static_cast<std::uint8_t>(text + (kMarkPlateAlpha * (255u - text) + 127u) / 255u);
    }
  }
  return mark;
}

}  // namespace

std::vector<CVideoController::HistoryText> CVideoController::HistoryLines(const std::deque<HistoryText>& entries,
                                                                           int charStep) {
  std::vector<HistoryText> lines;
  for (const HistoryText& e : entries) {
    if (!lines.empty()) lines.push_back({});
    const std::string text = e.choice ? std::string(kChoiceMark) + e.text : e.text;
    // An entry takes one line at least, an empty one too.
    std::size_t start = 0;
    do {
      const std::size_t end = LineEnd(text, start, kHistoryRect, charStep);
      lines.push_back({text.substr(start, end - start), e.choice});
      start = end;
    } while (start < text.size());
  }
  return lines;
}

void CVideoController::RememberInHistory(std::string text, bool choice) {
  history_.push_back({std::move(text), choice});
  if (history_.size() > kHistoryEntries) history_.pop_front();
}

// The block StartText has just taken: into the history as the window shows it, the auto pause
// measured, and the skip mode ended when it may not pass this block.
void CVideoController::OnBlockStarted() {
  std::string shown = speaker_.empty() ? std::string() : speaker_ + (noBrackets_ ? "" : std::string(kOpenQuote));
  shown += remaining_;
  blockCharacters_ = 0;
  for (std::size_t i = 0; i < remaining_.size(); i += platform::cp932::CharacterLength(remaining_, i)) ++blockCharacters_;
  RememberInHistory(std::move(shown), false);
  if (skipMode_ && !SkipsThisBlock()) SetSkipMode(false, "unread text");
}

void CVideoController::OnStoryPhase() {
  if (InStory()) return;
  if (historyOpen_) CloseHistory();
  SetSkipMode(false, "the story ended");
  SetAutoMode(false);
  // A story started from the title has a history of its own.
  if (VCfrmSP_Phase == SP_PHASE_TITLE) history_.clear();
}

void CVideoController::OpenHistory() {
  if (historyOpen_ || history_.empty() || !InStory() || (VC_Phase != VC_PHASE_WAIT_CLICK && VC_Phase != VC_PHASE_CHOICE)) {
    return;
  }
  historyLines_ = HistoryLines(history_, charStep_);
  historyTop_ = std::max(0, static_cast<int>(historyLines_.size()) - HistoryPageLines());
  const platform::PixelView shown = surface_->Pixels();
  historyUnder_.assign(shown.bits, shown.bits + static_cast<std::size_t>(shown.stride) * shown.height);
  // The scene without the message window, as the right button shows it, darkened.
  historyBackdrop_.CopyFrom(screen_);
  historyBackdrop_.CopyPixelsFrom(ScenePicture());
  DimRect(&historyBackdrop_, CRect{0, 0, historyBackdrop_.width() - 1, historyBackdrop_.height() - 1}, 2);
  historyOpen_ = true;
  KillTimer(kAutoTimerId);
  ShowModeMark();
  ShowHistory();
}

void CVideoController::CloseHistory() {
  historyOpen_ = false;
  // What the window showed before, wait indicator and choice highlight included.
  surface_->Blit(0, 0, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight,
                 {historyUnder_.data(), platform::WindowSurface::kWidth, platform::WindowSurface::kHeight,
                  platform::PixelStride(platform::WindowSurface::kWidth)},
                 0, 0);
  ShowModeMark();
  surface_->Present();
  historyUnder_.clear();
  historyLines_.clear();
  // The character of the Escape that closed it must not reach the story as a close request.
  queue().Remove(this, platform::WM_KEYDOWN, platform::WM_KEYLAST);
  if (VC_Phase == VC_PHASE_WAIT_CLICK) StartAutoPause();
}

void CVideoController::ScrollHistory(int lines) {
  const int last = std::max(0, static_cast<int>(historyLines_.size()) - HistoryPageLines());
  const int top = std::clamp(historyTop_ + lines, 0, last);
  if (top == historyTop_) return;
  historyTop_ = top;
  ShowHistory();
}

void CVideoController::ShowHistory() {
  CDib picture;
  picture.CopyFrom(historyBackdrop_);
  const auto draw = [&](int x, int y, std::string_view text, platform::ColorRef colour) {
    DrawText(picture, x + kShadowOffset, y + kShadowOffset, text, kShadowColour);
    DrawText(picture, x, y, text, colour);
  };
  const int rows = HistoryPageLines();
  const int count = static_cast<int>(historyLines_.size());
  for (int row = 0; row < rows && historyTop_ + row < count; ++row) {
    const HistoryText& line = historyLines_[static_cast<std::size_t>(historyTop_ + row)];
    draw(kHistoryRect.left, kHistoryRect.top + row * lineHeight_, line.text, line.choice ? kChoiceColour : kTextColour);
  }
  const int markX = kHistoryRect.right - TextWidth(kMoreAbove);
  if (historyTop_ > 0) draw(markX, kHistoryRect.top - lineHeight_, kMoreAbove, kTextColour);
  if (historyTop_ + rows < count) draw(markX, kHistoryRect.top + rows * lineHeight_, kMoreBelow, kTextColour);
  surface_->Blit(0, 0, picture.width(), picture.height(), picture.View(), 0, 0);
  surface_->Present();
}

bool CVideoController::HistoryInput(std::uint32_t msg, platform::WPARAM wParam) {
  using namespace platform;
  const bool mouse = msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL;
  const bool keyboard = msg >= WM_KEYDOWN && msg <= WM_KEYLAST;
  if (!mouse && !keyboard) return false;
  const int page = HistoryPageLines();
  if (msg == WM_MOUSEWHEEL) {
    const int delta = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    const int notches = delta > 0 ? std::max(1, delta / kWheelDelta) : std::min(-1, delta / kWheelDelta);
    const bool atEnd = historyTop_ + page >= static_cast<int>(historyLines_.size());
    if (notches < 0 && atEnd) {
      CloseHistory();
    } else {
      ScrollHistory(-notches * kLinesPerNotch);
    }
  } else if (msg == WM_RBUTTONUP) {
    CloseHistory();
  } else if (msg == WM_KEYDOWN) {
    switch (static_cast<int>(wParam)) {
      case VK_ESCAPE: CloseHistory(); break;
      case VK_UP: ScrollHistory(-1); break;
      case VK_DOWN: ScrollHistory(1); break;
      case VK_PRIOR: ScrollHistory(-page); break;
      case VK_NEXT: ScrollHistory(page); break;
      case VK_HOME: ScrollHistory(-static_cast<int>(historyLines_.size())); break;
      case VK_END: ScrollHistory(static_cast<int>(historyLines_.size())); break;
      default: break;
    }
  }
  return true;
}

void CVideoController::OnMouseWheel(int delta) {
  if (delta > 0) OpenHistory();
}

bool CVideoController::ComfortKey(int key) {
  if (!InStory()) return false;
  if (autoMode_ && key != kAutoKey) {
    SetAutoMode(false);
    // The key that ends the auto mode does not also advance the page; other keys do their part.
    if (key == platform::VK_CONTROL || key == platform::VK_SPACE || key == platform::VK_RETURN) return true;
  }
  switch (key) {
    case kAutoKey: SetAutoMode(!autoMode_); return true;
    case kSkipKey: SetSkipMode(!skipMode_, "F3"); return true;
    case platform::VK_PRIOR: OpenHistory(); return true;
    default: return false;
  }
}

bool CVideoController::EndsAutoMode() {
  // A click on a choice picks it; the auto mode goes on after it.
  if (!autoMode_ || !InStory() || VC_Phase == VC_PHASE_CHOICE) return false;
  SetAutoMode(false);
  return true;
}

bool CVideoController::SkipsThisBlock() const {
  return skipMode_ && (context_.comforts.Skip == SkipMode::All || blockRead_);
}

void CVideoController::SetSkipMode(bool on, const char* why) {
  if (on == skipMode_) return;
  skipMode_ = on;
  ShowModeMark();
  if (on) {
    Log("skip mode: on (%s)\n", context_.comforts.Skip == SkipMode::All ? "all text" : "read text");
    if (VC_Phase == VC_PHASE_WAIT_CLICK && SkipsThisBlock()) Advance();
  } else {
    Log("skip mode: off (%s)\n", why);
  }
}

void CVideoController::ShowModeMark() {
  platform::Overlay mark;
  // The history has its own scroll mark in that corner.
  if ((autoMode_ || skipMode_) && !historyOpen_ && font_) {
    const std::string_view text = autoMode_ && skipMode_ ? "AUTO SKIP" : autoMode_ ? "AUTO" : "SKIP";
    const int width = TextWidth(text) + 2 * kMarkPadding + kShadowOffset;
    const int height = lineHeight_ + 2 * kMarkPadding;
    mark = MarkOverlay(*font_, text, platform::WindowSurface::kWidth - kMarkMargin - width, kMarkMargin, width, height);
  }
  surface_->SetOverlay(std::move(mark));
}

void CVideoController::SetAutoMode(bool on) {
  if (on == autoMode_) return;
  autoMode_ = on;
  ShowModeMark();
  Log("auto mode: %s\n", on ? "on" : "off");
  if (on && VC_Phase == VC_PHASE_WAIT_CLICK) {
    StartAutoPause();
  } else if (!on) {
    KillTimer(kAutoTimerId);
  }
}

std::uint32_t CVideoController::AutoPause(std::size_t characters) const {
  const std::uint64_t pause = kAutoPauseBaseMs + kAutoPausePerCharacterMs * std::uint64_t{characters};
  const int percent = std::clamp(context_.comforts.AutoSpeed, 25, 400);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(pause * static_cast<std::uint64_t>(percent) / 100, 0x7FFFFFFF));
}

void CVideoController::StartAutoPause() {
  if (autoMode_ && !historyOpen_) SetTimer(kAutoTimerId, AutoPause(blockCharacters_));
}

void CVideoController::OnAutoTimer() {
  KillTimer(kAutoTimerId);
  if (autoMode_ && !historyOpen_ && VC_Phase == VC_PHASE_WAIT_CLICK) Advance();
}
