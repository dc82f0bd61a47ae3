// The SDL window: showing the picture, screen modes, and input turned into window messages.
#include "platform/sdl/sdlwindowsurface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/cp932.h"
#include "platform/sdl/sdlkeymap.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkMiddle = 0x0010;
constexpr int kVkLButton = 0x01;
constexpr int kVkRButton = 0x02;
constexpr int kVkMButton = 0x04;
constexpr int kVkF10 = VK_F1 + 9;
constexpr int kWheelDelta = 120;

// Key message flags in lParam: repeat count 1, Alt held, key already down, key released.
constexpr LPARAM kKeyAlt = LPARAM{1} << 29;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyUp = LPARAM{1} << 31;

}  // namespace

Uint32 EventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
  }
}

Letterbox Letterbox::For(int outputWidth, int outputHeight, ScalingMode mode) {
  Letterbox box;
  if (outputWidth <= 0 || outputHeight <= 0) return box;
  const int whole = std::min(outputWidth / WindowSurface::kWidth, outputHeight / WindowSurface::kHeight);
  const bool wholeSteps = mode == ScalingMode::Integer ? whole >= 1 : mode == ScalingMode::Auto && whole >= 2;
  if (wholeSteps) {
    box.w = WindowSurface::kWidth * whole;
    box.h = WindowSurface::kHeight * whole;
  } else {
    const double scale = std::min(static_cast<double>(outputWidth) / WindowSurface::kWidth,
                                  static_cast<double>(outputHeight) / WindowSurface::kHeight);
    box.w = std::max(1, static_cast<int>(std::lround(WindowSurface::kWidth * scale)));
    box.h = std::max(1, static_cast<int>(std::lround(WindowSurface::kHeight * scale)));
    // A fit that comes out at a whole multiple (a 640x480 window) is drawn as one.
    box.integerScale = box.w % WindowSurface::kWidth == 0 && box.h == box.w / WindowSurface::kWidth * WindowSurface::kHeight;
  }
  box.x = (outputWidth - box.w) / 2;
  box.y = (outputHeight - box.h) / 2;
  return box;
}

std::pair<int, int> Letterbox::ToPicture(int outputX, int outputY) const {
  const auto map = [](int v, int origin, int size, int picture) {
    return static_cast<int>(std::floor((v - origin + 0.5) * picture / size));
  };
  return {map(outputX, x, w, WindowSurface::kWidth), map(outputY, y, h, WindowSurface::kHeight)};
}

SdlWindowSurface::SdlWindowSurface(std::function<void(SdlWindowSurface*)> detach)
    : detach_(std::move(detach)), staging_(static_cast<std::size_t>(kWidth) * kHeight) {
  // The click that brings the window forward counts, as it does on the original's desktop.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "no display, the picture stays in memory: %s", SDL_GetError());
    return;
  }
  videoStarted_ = true;
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "cannot create the window: %s", SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(window_, kWidth / 4, kHeight / 4);
  // No vsync: text at one character a millisecond presents every millisecond.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  RecreateTexture();
}

SdlWindowSurface::~SdlWindowSurface() {
  if (detach_) detach_(this);
  if (videoShowing_) KeepVideoInPixels();
  if (video_ != nullptr) SDL_DestroyTexture(video_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- showing the picture ----

void SdlWindowSurface::Convert(const PixelView& picture, const PixelRect& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    kernels_->toXrgb(staging_.data() + static_cast<std::size_t>(y) * kWidth + area.left,
                     picture.bits + static_cast<std::ptrdiff_t>(kHeight - 1 - y) * picture.stride + area.left * 3,
                     static_cast<std::size_t>(area.right - area.left));
  }
}

void SdlWindowSurface::Upload(PixelRect area) {
  if (uploadAll_) area = kWhole;
  if (area.empty()) return;
  const SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  // A texture that failed to take its part holds no known picture: the next upload is whole.
  uploadAll_ = SDL_UpdateTexture(texture_, &rect, staging_.data() + static_cast<std::size_t>(area.top) * kWidth + area.left, kWidth * 4) != 0;
  if (uploadAll_) SDL_LogError(SDL_LOG_CATEGORY_RENDER, "cannot update the window's picture: %s", SDL_GetError());
}

void SdlWindowSurface::Render() {
  if (texture_ == nullptr) return;
  SDL_Texture* shown = texture_;
  // The picture is uploaded for every draw: some GL drivers lose a YUV texture's planes once it
  // has been presented, and a window drawn again would show grey.
  if (videoShowing_ && video_ != nullptr &&
      SDL_UpdateYUVTexture(video_, nullptr, videoPicture_.planes[0], videoPicture_.strides[0], videoPicture_.planes[1],
                           videoPicture_.strides[1], videoPicture_.planes[2], videoPicture_.strides[2]) == 0)
    shown = video_;
  // Some window systems change the size without a resize event reaching the renderer; asking for
  // the whole output again keeps it from drawing into the old size.
  SDL_RenderSetViewport(renderer_, nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Letterbox box = BoxFor(w, h);
  // Whole multiples stay sharp; other sizes are smoothed instead of doubling some rows.
  // A movie is scaled from its own size, so it is always smoothed.
  SDL_SetTextureScaleMode(shown, box.integerScale && shown == texture_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(renderer_, shown, nullptr, &dst);
}

void SdlWindowSurface::Present() {
  CountPresent();
  videoShowing_ = false;
  videoPicture_ = {};
  ShowChanges();
}

void SdlWindowSurface::OverlayChanged() {
  // Over a movie the overlay waits for the pixels to be shown again.
  if (!videoShowing_) ShowChanges();
}

void SdlWindowSurface::ShowChanges() {
  PixelRect area = TakeChanged();
  if (texture_ == nullptr) return;
  if (convertAll_) area = kWhole;
  convertAll_ = false;
  Convert(Pixels(), area);
  LayOverlay(reinterpret_cast<std::uint8_t*>(staging_.data()), kWidth * 4, 4, area);
  Upload(area);
  Render();
  SDL_RenderPresent(renderer_);
}

void SdlWindowSurface::ShowPicture(const PixelView& picture) {
  if (texture_ == nullptr) return;
  Convert(picture, kWhole);
  // The staging rows no longer hold the window's pixels.
  convertAll_ = true;
  Upload(kWhole);
  Render();
  SDL_RenderPresent(renderer_);
}

void SdlWindowSurface::RecreateTexture() {
  if (video_ != nullptr) SDL_DestroyTexture(video_);
  video_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = renderer_ != nullptr ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight) : nullptr;
  if (texture_ == nullptr) SDL_LogError(SDL_LOG_CATEGORY_RENDER, "cannot draw into the window: %s", SDL_GetError());
  uploadAll_ = true;
}

void SdlWindowSurface::SetPixelKernels(const PixelKernels& kernels) {
  kernels_ = &kernels;
  convertAll_ = true;
}

bool SdlWindowSurface::PresentVideo(const MoviePicture& picture) {
  if (texture_ == nullptr || picture.format != PictureFormat::Yuv420) return false;
  int w = 0, h = 0;
  if (video_ != nullptr) SDL_QueryTexture(video_, nullptr, nullptr, &w, &h);
  if (video_ == nullptr || w != picture.width || h != picture.height) {
    if (video_ != nullptr) SDL_DestroyTexture(video_);
    video_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
    if (video_ == nullptr) return false;
  }
  CountPresent();
  videoPicture_ = picture;
  videoShowing_ = true;
  // What the engine draws over a movie's last picture is shown whole.
  convertAll_ = true;
  Render();
  SDL_RenderPresent(renderer_);
  return true;
}

PixelView SdlWindowSurface::Shown() {
  if (videoShowing_) KeepVideoInPixels();
  return WithOverlay();
}

void SdlWindowSurface::KeepVideoInPixels() {
  const WindowFrame frame = ReadBack();
  if (frame.pixels.empty()) return;
  const Letterbox box = BoxFor(frame.width, frame.height);
  const int stride = PixelStride(kWidth);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(stride) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bgr.data() + static_cast<std::size_t>(kHeight - 1 - y) * stride;
    const int fy = std::clamp(box.y + y * box.h / kHeight, 0, frame.height - 1);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = frame.At(std::clamp(box.x + x * box.w / kWidth, 0, frame.width - 1), fy);
      row[x * 3] = static_cast<std::uint8_t>(p);
      row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
    }
  }
  Blit(0, 0, kWidth, kHeight, PixelView{bgr.data(), kWidth, kHeight, stride}, 0, 0);
}

WindowFrame SdlWindowSurface::ReadBack() {
  WindowFrame frame;
  if (texture_ == nullptr) return frame;
  Render();
  SDL_GetRendererOutputSize(renderer_, &frame.width, &frame.height);
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), frame.width * 4) != 0) {
    frame = {};
  }

  return frame;
}

std::pair<int, int> SdlWindowSurface::PictureAt(int windowX, int windowY) const {
  // The picture is laid out on the renderer's output, which is in pixels; a high-density
  // display has more of them than the window has points.
  int w = kWidth, h = kHeight;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  int outputW = w, outputH = h;
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  const int x = w > 0 ? static_cast<int>(std::int64_t{windowX} * outputW / w) : windowX;
  const int y = h > 0 ? static_cast<int>(std::int64_t{windowY} * outputH / h) : windowY;
  return BoxFor(outputW, outputH).ToPicture(x, y);
}

// ---- the window ----

void SdlWindowSurface::SetTitle(std::string_view sjisTitle) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, cp932::ToUtf8(sjisTitle).c_str());
}

void SdlWindowSurface::Show(bool visible) {
  if (window_ == nullptr) return;
  if (visible) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

void SdlWindowSurface::Raise() {
  if (window_ == nullptr) return;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

bool SdlWindowSurface::HasWindowManager() const {
  // A window manager frames a normal window; on a bare X server nothing does.
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0;
}

bool SdlWindowSurface::SetDesktopSized(bool fullScreen) {
  // Without a window manager no one answers the full-screen request and the window keeps its
  // size, while SDL takes it for the desktop's: the window is sized by hand instead.
  fullScreen_ = fullScreen;
  SDL_SetWindowBordered(window_, fullScreen ? SDL_FALSE : SDL_TRUE);
  if (fullScreen) {
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &desktop) != 0) return false;
    SDL_SetWindowPosition(window_, desktop.x, desktop.y);
    SDL_SetWindowSize(window_, desktop.w, desktop.h);
  } else {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  return true;
}

bool SdlWindowSurface::SetFullScreen(bool fullScreen) {
  if (window_ == nullptr) {
    fullScreen_ = fullScreen;
    return true;
  }
  const bool wasFullScreen = IsFullScreen();
  if (fullScreen && !wasFullScreen) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }
  if (fullScreen != wasFullScreen && (fullScreen ? !HasWindowManager() : fullScreen_)) {
    if (!SetDesktopSized(fullScreen)) return false;
  } else if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "cannot change the screen mode: %s", SDL_GetError());
    return false;
  }
  // Not every window system gives the window its old place back by itself.
  if (!fullScreen && wasFullScreen) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  Redraw();
  return true;
}

void SdlWindowSurface::SetScaling(ScalingMode mode) {
  scaling_ = mode;
  Redraw();
}

void SdlWindowSurface::Redraw() {
  if (texture_ == nullptr) return;
  // The texture may have lost what it held (a new size, a lost device): it takes the picture as
  // last shown again.
  uploadAll_ = true;
  Upload({});
  Render();
  SDL_RenderPresent(renderer_);
}

bool SdlWindowSurface::IsFullScreen() const {
  if (window_ == nullptr || fullScreen_) return fullScreen_;
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

std::pair<int, int> SdlWindowSurface::Position() const {
  if (placement_) return *placement_;
  int x = 0, y = 0;
  if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
  return {x, y};
}

void SdlWindowSurface::Move(int x, int y) {
  if (window_ == nullptr) return;
  SDL_SetWindowPosition(window_, x, y);
  // SDL leaves the frame out of a shown window's place; a hidden one has no frame yet, and the
  // window manager puts the frame where the window was asked to be.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) {
    placement_ = {x, y};
  } else {
    placement_.reset();
  }
}

std::pair<int, int> SdlWindowSurface::DesktopSize() const {
  SDL_DisplayMode mode;
  const int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (!videoStarted_ || SDL_GetDesktopDisplayMode(display, &mode) != 0) return WindowSurface::DesktopSize();
  return {mode.w, mode.h};
}

void SdlWindowSurface::Minimize() {
  if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

void SdlWindowSurface::ShowCursor(bool visible) {
  if (videoStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindowSurface::IsKeyDown(int virtualKey) const {
  switch (virtualKey) {
    case kVkLButton: return (buttons_ & SDL_BUTTON_LMASK) != 0;
    case kVkRButton: return (buttons_ & SDL_BUTTON_RMASK) != 0;
    case kVkMButton: return (buttons_ & SDL_BUTTON_MMASK) != 0;
    default: return virtualKey > 0 && virtualKey < 256 && keyCount_[virtualKey] != 0;
  }
}

std::pair<int, int> SdlWindowSurface::CursorPos() const { return cursor_; }

void SdlWindowSurface::SetCursorPos(int x, int y) {
  cursor_ = {x, y};
  if (window_ == nullptr || renderer_ == nullptr) return;
  int w = 0, h = 0, outputW = 0, outputH = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  if (outputW <= 0 || outputH <= 0) return;
  // The middle of the picture pixel, so the warp's own motion maps back onto it.
  const Letterbox box = BoxFor(outputW, outputH);
  const double outX = box.x + (x + 0.5) * box.w / kWidth;
  const double outY = box.y + (y + 0.5) * box.h / kHeight;
  warpedTo_ = cursor_;
  SDL_WarpMouseInWindow(window_, static_cast<int>(outX * w / outputW), static_cast<int>(outY * h / outputH));
}

// ---- input ----

void SdlWindowSurface::Post(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  if (target_ != nullptr) target_->PostMessage(msg, wParam, lParam);
}

WPARAM SdlWindowSurface::MouseKeys() const {
  WPARAM keys = 0;
  if (buttons_ & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
  if (buttons_ & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
  if (buttons_ & SDL_BUTTON_MMASK) keys |= kMkMiddle;
  if (IsKeyDown(VK_CONTROL)) keys |= MK_CONTROL;
  if (IsKeyDown(VK_SHIFT)) keys |= kMkShift;
  return keys;
}

void SdlWindowSurface::PostMouse(std::uint32_t msg, int windowX, int windowY) {
  cursor_ = PictureAt(windowX, windowY);
  if (msg == WM_MOUSEMOVE && warpedTo_) {
    const bool echo = cursor_ == *warpedTo_;
    warpedTo_.reset();
    if (echo) return;
  }
  Post(msg, MouseKeys(), MakeLParam(cursor_.first, cursor_.second));
}

void SdlWindowSurface::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // Keys let go while another program had the focus never report their release here.
  if (!active) ReleaseAllKeys();
  Post(WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void SdlWindowSurface::ProgramFocus(bool gained) {
  // The focus going from one of the program's windows to another is no change of the program's.
  if (!gained && SDL_GetKeyboardFocus() != nullptr) return;
  SetActive(gained);
}

void SdlWindowSurface::ReleaseAllKeys() {
  pressed_.reset();
  keyCount_.fill(0);
  buttons_ = 0;
}

void SdlWindowSurface::KeyEvent(const SDL_KeyboardEvent& key, bool down) {
  const int vk = VirtualKeyOf(key.keysym);
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool known = scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES;
  const bool wasDown = known && pressed_.test(scancode);
  if (known && vk != 0 && down != wasDown) {
    pressed_.set(scancode, down);
    keyCount_[vk] = static_cast<std::uint8_t>(keyCount_[vk] + (down ? 1 : -1));
  }
  if (vk == 0) return;
  // As on the original's desktop: with Alt held (and for Alt and F10 themselves) keys are
  // system keys, which make no characters.
  const bool alt = IsKeyDown(VK_MENU);
  const bool system = alt || vk == VK_MENU || vk == kVkF10;
  LPARAM flags = 1 | (alt ? kKeyAlt : 0);
  if (down) {
    if (wasDown || key.repeat != 0) flags |= kKeyWasDown;
    Post(system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), flags);
    const char c = system ? 0 : ControlCharOf(vk, IsKeyDown(VK_CONTROL));
    if (c != 0) Post(WM_CHAR, static_cast<unsigned char>(c), flags);
  } else {
    Post(system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), flags | kKeyWasDown | kKeyUp);
  }
}

void SdlWindowSurface::PostButton(std::uint32_t mask, std::uint32_t downMsg, std::uint32_t upMsg, bool down) {
  buttons_ = down ? (buttons_ | mask) : (buttons_ & ~mask);
  Post(down ? downMsg : upMsg, MouseKeys(), MakeLParam(cursor_.first, cursor_.second));
}

void SdlWindowSurface::PadButtonEvent(const SDL_ControllerButtonEvent& button, bool down) {
  // The pad's buttons click where the pointer is, as the mouse's would.
  const PadAction action = PadActionOf(button.button);
  switch (action.kind) {
    case PadAction::kLeftButton: PostButton(SDL_BUTTON_LMASK, WM_LBUTTONDOWN, WM_LBUTTONUP, down); break;
    case PadAction::kRightButton: PostButton(SDL_BUTTON_RMASK, WM_RBUTTONDOWN, WM_RBUTTONUP, down); break;
    case PadAction::kKey:
      Post(down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(action.value), down ? 1 : (1 | kKeyWasDown | kKeyUp));
      break;
    case PadAction::kStep:
      if (down) Post(WM_POINTER_STEP, static_cast<WPARAM>(action.value), 0);
      break;
    case PadAction::kNone: break;
  }
}

void SdlWindowSurface::TextEvent(const char* utf8) {
  // Control and Alt combinations make their characters (or none) from the key itself.
  if (IsKeyDown(VK_CONTROL) || IsKeyDown(VK_MENU)) return;
  const std::optional<std::string> sjis = cp932::FromUtf8(utf8);
  if (!sjis) return;
  for (const char c : *sjis) Post(WM_CHAR, static_cast<unsigned char>(c), 1);
}

// ---- dialogs ----

std::optional<int> SdlWindowSurface::RunDialog(Dialog& dialog, TextRenderer& font,
                                               const std::function<void(const SDL_Event&)>& otherEvent) {
  if (texture_ == nullptr) return std::nullopt;
  // Over a movie the box stands on the movie's last picture, which the movie's next one replaces.
  if (videoShowing_) KeepVideoInPixels();
  videoShowing_ = false;
  const int cursorShown = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  std::vector<std::uint8_t> frame;
  const auto draw = [&] {
    const PixelView picture = WithOverlay();
    frame.assign(picture.bits, picture.bits + static_cast<std::size_t>(picture.stride) * picture.height);
    dialog.Draw({frame.data(), picture.width, picture.height, picture.stride}, font);
    ShowPicture({frame.data(), picture.width, picture.height, picture.stride});
  };
  draw();
  std::optional<int> answer;
  while (!answer) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 1000) == 0) continue;
    // The program's other windows keep their events.
    if (const Uint32 id = EventWindowId(e); id != 0 && window_ != nullptr && id != SDL_GetWindowID(window_)) {
      if (otherEvent) otherEvent(e);
      continue;
    }
    const auto mouse = [&](std::uint32_t msg, int x, int y) {
      const auto [px, py] = PictureAt(x, y);
      answer = dialog.Handle(msg, 0, MakeLParam(px, py));
    };
    switch (e.type) {
      case SDL_MOUSEMOTION: mouse(WM_MOUSEMOVE, e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) mouse(e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP, e.button.x, e.button.y);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (const int vk = DialogKeyOf(e.cbutton.button); vk != 0) answer = dialog.Handle(WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        break;
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION: break;
      case SDL_KEYDOWN:
        if (const int vk = VirtualKeyOf(e.key.keysym); vk == VK_F12 && boxScreenshot_) {
          boxScreenshot_({frame.data(), kWidth, kHeight, PixelStride(kWidth)});
        } else if (vk != 0) {
          answer = dialog.Handle(WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        }
        break;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING:
      case SDL_MOUSEWHEEL: break;  // the dialog's, and it has no use for them
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: HandleEvent(e); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          answer = dialog.Handle(WM_CLOSE, 0, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          draw();
        } else {
          HandleEvent(e);
        }
        break;
      default:
        if (otherEvent) otherEvent(e);
    }
    if (!answer && dialog.NeedsDrawing()) draw();
  }
  // Keys and buttons let go while the dialog had them never reach the game.
  ReleaseAllKeys();
  SDL_ShowCursor(cursorShown);
  ShowChanges();
  return answer;
}

bool SdlWindowSurface::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      PostMouse(WM_MOUSEMOVE, event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const std::uint32_t mask = SDL_BUTTON(event.button.button);
      buttons_ = down ? (buttons_ | mask) : (buttons_ & ~mask);
      if (event.button.button == SDL_BUTTON_LEFT) {
        PostMouse(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, event.button.x, event.button.y);
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        PostMouse(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, event.button.x, event.button.y);
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (notches != 0) {
        const WPARAM delta = static_cast<std::uint16_t>(notches * kWheelDelta);
        Post(WM_MOUSEWHEEL, MouseKeys() | (delta << 16), MakeLParam(cursor_.first, cursor_.second));
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      KeyEvent(event.key, event.type == SDL_KEYDOWN);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      PadButtonEvent(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (const std::optional<PointerStep> step = stick_.Move(event.caxis.axis, event.caxis.value)) {
        Post(WM_POINTER_STEP, *step, 0);
      }
      return true;
    case SDL_TEXTINPUT:
      TextEvent(event.text.text);
      return true;
    case SDL_WINDOWEVENT:
      if (placement_ && (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_MOVED ||
                         event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
        // The window manager has placed the window, frame and all: it goes where it was asked to
        // be, now that SDL knows the frame to leave out.
        const std::pair<int, int> asked = *placement_;
        placement_.reset();
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        if (std::make_pair(x, y) != asked) SDL_SetWindowPosition(window_, asked.first, asked.second);
      }
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Not when the focus went to another window of the program.
          if (SDL_Window* focus = SDL_GetKeyboardFocus(); focus == nullptr || focus == window_) SetActive(false);
          break;
        case SDL_WINDOWEVENT_CLOSE: Post(WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_MOVED: Post(WM_MOVE, 0, MakeLParam(event.window.data1, event.window.data2)); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: Redraw(); break;
        default: break;
      }
      return true;
    // Textures of a reset device are gone; render targets are none of ours, but the driver may
    // have lost more than it says.
    case SDL_RENDER_DEVICE_RESET:
      RecreateTexture();
      Redraw();
      return true;
    case SDL_RENDER_TARGETS_RESET:
      Redraw();
      return true;
    default:
      return false;
  }
}

}  // namespace platform
