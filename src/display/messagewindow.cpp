// The message window: text blocks revealed one character per tick, the click wait, the choices.
#include <algorithm>

#include "display/blendkernels.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/messagequeue.h"
#include "platform/textrenderer.h"
#include "scenario/processormessages.h"

namespace {

// Shift-JIS punctuation of the message rules.
constexpr std::string_view kFullStop = "\x81\x42";      // 。
constexpr std::string_view kComma = "\x81\x41";         // 、
constexpr std::string_view kOpenQuote = "\x81\x75";     // 「
constexpr std::string_view kCloseQuote = "\x81\x76";    // 」
constexpr platform::ColorRef kTextColour = 0xFFFFFF;
constexpr platform::ColorRef kShadowColour = 0x000000;
constexpr int kShadowOffset = 2;

bool HangsInMargin(std::string_view ch) { return ch == kFullStop || ch == kComma || ch == kCloseQuote; }

platform::PixelBuffer Buffer(CDib& picture) {
  return {picture.pixels(), picture.width(), picture.height(), static_cast<int>(picture.stride())};
}

bool Drawable24(const CDib& picture) { return picture.bitsPerPixel() == 24 && picture.HasWholeRows(); }

}  // namespace

std::string CVideoController::ShownText(std::string_view text, std::string_view speaker, int noBrackets) {
  std::string t(text);
  if (!speaker.empty() && t.size() >= 2) {
    const std::string lastTwo = t.substr(t.size() - 2);
    if (lastTwo == kFullStop) t.resize(t.size() - 2);
    if (lastTwo != kCloseQuote && noBrackets == 0) t += kCloseQuote;
  }
  return t;
}

CRect CVideoController::TextAreaFor(std::size_t speakerBytes, int charStep) {
  CRect area = kTextRect;
  if (speakerBytes > 0) {
    area.left += static_cast<int>(speakerBytes + 2) * charStep;
    area.right -= 2 * charStep;
  }
  return area;
}

bool CVideoController::WrapsBefore(int penX, const CRect& area, std::string_view ch) {
  return penX >= area.right && !(penX < kMessageRect.right && HangsInMargin(ch));
}

std::size_t CVideoController::LineEnd(std::string_view shown, std::size_t start, const CRect& area, int charStep) {
  int penX = area.left;
  std::size_t lastBytes = 0;
  std::size_t i = start;
  while (i < shown.size()) {
    const std::size_t bytes = platform::cp932::CharacterLength(shown, i);
    if (i > start) {
      // The pen steps over the character before it, as the reveal does.
      penX += static_cast<int>(lastBytes) * charStep;
      if (WrapsBefore(penX, area, shown.substr(i, bytes))) break;
    }
    lastBytes = bytes;
    i += bytes;
  }
  return i;
}

int CVideoController::CountTextLines(std::string_view text, std::string_view speaker, int noBrackets, int charStep) {
  const std::string shown = ShownText(text, speaker, noBrackets);
  const CRect area = TextAreaFor(speaker.size(), charStep);
  int lines = 0;
  for (std::size_t start = 0; start < shown.size(); start = LineEnd(shown, start, area, charStep)) ++lines;
  return lines;
}

void CVideoController::StartText(const std::string& text, const std::string& speaker, int noBrackets, int textTag) {
  speaker_ = speaker;
  remaining_ = ShownText(text, speaker, noBrackets);
  penX_ = penY_ = -1;
  textTag_ = textTag;
  noBrackets_ = noBrackets;
  firstTick_ = true;
  VC_Phase = VC_PHASE_TEXT;
  OnBlockStarted();
  StartRevealTimer(TickPeriod());
}

std::uint32_t CVideoController::TickPeriod() const {
  if (outputMode_ == OUTPUT_FAST) return 1;
  if (speedOverrideOn_) return static_cast<std::uint32_t>(std::clamp(speedOverride_, 1, 1000));
  // The player's finer speed, when set, stands in for the five steps.
  if (context_.comforts.TextSpeed > 0) return static_cast<std::uint32_t>(context_.comforts.TextSpeed);
  const int period = (5 - context_.player.MessageSpeedSetting) * context_.author.BaseMsgSpeed;
  return period < 2 ? 1 : static_cast<std::uint32_t>(period);
}

void CVideoController::SetSpeedOverride(int periodMs, bool enabled) {
  speedOverride_ = periodMs;
  speedOverrideOn_ = enabled;
}

CRect CVideoController::TextArea() const { return TextAreaFor(speaker_.size(), charStep_); }

void CVideoController::StartRevealTimer(std::uint32_t periodMs) {
  if (textTimer_ != 0) KillTimer(textTimer_);
  SetTimer(kTextTimerId, periodMs);
  textTimer_ = kTextTimerId;
  textTimerPeriod_ = periodMs;
}

void CVideoController::StopReveal() {
  if (textTimer_ == 0) return;
  KillTimer(textTimer_);
  textTimer_ = 0;
  if (processor_) processor_->PostMessage(WM_SP_TEXT_DONE);
  VC_Phase = VC_PHASE_IDLE;
}

void CVideoController::DrawShadowedText(int x, int y, std::string_view text) {
  if (font_ && Drawable24(screen_)) font_->DrawTextShadowed(Buffer(screen_), x, y, text, kTextColour, kShadowColour, kShadowOffset);
}

void CVideoController::DrawText(CDib& picture, int x, int y, std::string_view text, platform::ColorRef colour) {
  if (font_ && Drawable24(picture)) font_->DrawText(Buffer(picture), x, y, text, colour);
}

void CVideoController::DrawTextInBox(CDib& picture, platform::TextRenderer& font, const CRect& box, std::string_view text,
                                     platform::TextAlign align) {
  if (!Drawable24(picture)) return;
  const platform::TextRect rect{box.left, box.top, box.right, box.bottom};
  font.DrawTextInBox(Buffer(picture), rect, text, align, platform::Rgb(0, 0, 0), platform::Rgb(255, 255, 255));
}

void CVideoController::RevealTick() {
  if (remaining_.empty()) {
    StopReveal();
    return;
  }
  const std::size_t bytes = platform::cp932::CharacterLength(remaining_);
  const std::string ch = remaining_.substr(0, bytes);
  remaining_.erase(0, bytes);

  const CRect area = TextArea();
  if (penX_ < 0) {
    penX_ = area.left;
    penY_ = area.top;
  } else {
    // The pen steps over the character drawn before, so half- and full-width text never overlap.
    penX_ += static_cast<int>(lastBytes_) * charStep_;
    if (WrapsBefore(penX_, area, ch)) {
      penX_ = area.left;
      penY_ += lineHeight_;
    }
  }
  lastBytes_ = bytes;

  if (firstTick_) {
    DrawMessageBackground(nullptr, nullptr);
    if (!speaker_.empty()) DrawShadowedText(kTextRect.left, kTextRect.top, noBrackets_ ? speaker_ : speaker_ + std::string(kOpenQuote));
    firstTick_ = false;
    ShowScreenRect(kMessageRect.left, kMessageRect.top, kMessageRect.Width() + 1, kMessageRect.Height() + 1);
  }
  DrawShadowedText(penX_, penY_, ch);
  // The cell and its shadow, which reaches past the cell's right and bottom edges.
  ShowScreenRect(penX_, penY_, static_cast<int>(bytes) * charStep_ + kShadowOffset, lineHeight_ + kShadowOffset);

  if (!remaining_.empty()) {
    if (Hurried()) {
      if (outputMode_ == OUTPUT_NORMAL) {
        StartRevealTimer(1);
        outputMode_ = OUTPUT_FAST;
      }
    } else if (outputMode_ == OUTPUT_FAST) {
      outputMode_ = OUTPUT_NORMAL;
      StartRevealTimer(TickPeriod());
    }
  }
  if (remaining_.empty()) StopReveal();
}

void CVideoController::WaitClick() {
  if (Hurried()) {
    Advance();
    return;
  }
  blinkState_ = 0;
  VC_Phase = VC_PHASE_WAIT_CLICK;
  // Clicks and keys given while the text ran must not end the wait.
  queue().Remove(this, platform::WM_MOUSEMOVE, platform::WM_MBUTTONDBLCLK);
  queue().Remove(this, platform::WM_KEYDOWN, platform::WM_KEYLAST);
  StartAutoPause();
}

void CVideoController::ClearChoices() {
  choices_.clear();
  selectedChoice_ = -1;
}

void CVideoController::AddChoice(const std::string& text) { choices_.push_back({text, CRect{}}); }

void CVideoController::ShowChoices() {
  SetSkipMode(false, "a choice");
  DrawMessageBackground(nullptr, nullptr);
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    const int top = kTextRect.top + static_cast<int>(i) * lineHeight_;
    choices_[i].rect = CRect{kTextRect.left, top, kTextRect.right, top + lineHeight_};
    if (font_ && Drawable24(screen_)) {
      const platform::TextRect clip{kTextRect.left, top, kTextRect.right, top + lineHeight_};
      font_->DrawText(Buffer(screen_), kTextRect.left, top, choices_[i].text, kTextColour, &clip);
    }
  }
  Repaint();
  VC_Phase = VC_PHASE_CHOICE;
}

void CVideoController::DrawMessageBackground(CDib* destination, const CDib* scenePicture) {
  CDib& dst = destination ? *destination : screen_;
  const CDib& src = sceneKind_ == SCENE_NONE ? black_ : (scenePicture ? *scenePicture : work1_);
  if (!Drawable24(dst) || !Drawable24(src)) return;
  const int x0 = std::max(0, kMessageRect.left);
  const int x1 = std::min(dst.width() - 1, kMessageRect.right);
  const int y1 = std::min(dst.height() - 1, kMessageRect.bottom);
  for (int y = std::max(0, kMessageRect.top); y <= y1; ++y) {
    std::uint8_t* d = dst.pixels() + dst.PixelOffset(x0, y);
    if (x1 < src.width() && y < src.height()) {
      // Halving is the fade-out's scaling by 1/2: the same exact bytes on the vector kernels.
      BestBlendKernels().scale(d, src.pixels() + src.PixelOffset(x0, y), static_cast<std::size_t>(x1 - x0 + 1) * 3, 1, 1);
    } else {
      // A scene smaller than the screen repeats its edge pixels, as every clamped read does.
      for (int x = x0; x <= x1; ++x, d += 3) {
        const std::uint8_t* s = src.pixels() + src.PixelOffset(x, y);
        d[0] = static_cast<std::uint8_t>(s[0] >> 1);
        d[1] = static_cast<std::uint8_t>(s[1] >> 1);
        d[2] = static_cast<std::uint8_t>(s[2] >> 1);
      }
    }
  }
}

void CVideoController::DimRect(CDib* picture, const CRect& rect, int shift) {
  CDib& dst = picture ? *picture : screen_;
  if (!Drawable24(dst) || shift < 0) return;
  const int x0 = std::max(0, rect.left);
  const int x1 = std::min(dst.width() - 1, rect.right);
  const int y1 = std::min(dst.height() - 1, rect.bottom);
  const int s = std::min(shift, 8);
  for (int y = std::max(0, rect.top); y <= y1 && x0 <= x1; ++y) {
    std::uint8_t* d = dst.pixels() + dst.PixelOffset(x0, y);
    BestBlendKernels().scale(d, d, static_cast<std::size_t>(x1 - x0 + 1) * 3, 1, static_cast<unsigned>(s));
  }
}
