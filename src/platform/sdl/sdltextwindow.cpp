// The text window on SDL2.
#include "platform/sdl/sdltextwindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cp932.h"
#include "platform/sdl/sdlkeymap.h"
#include "platform/windowsurface.h"

namespace platform {

namespace {

constexpr ColorRef kTextColour = Rgb(255, 255, 255);
constexpr std::uint8_t kBarGrey = 0x80;

}  // namespace

SdlTextWindow::SdlTextWindow(std::string_view sjisTitle, int x, int y, int width, int height,
                             std::function<void(SdlTextWindow*)> detach)
    : TextWindow(width, height), detach_(std::move(detach)), font_(TextRenderer::Create("")) {
  window_ = SDL_CreateWindow(cp932::ToUtf8(sjisTitle).c_str(), x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "cannot create the text window: %s", SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(window_, 120, 2 * TextRenderer::kCellHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) SDL_LogError(SDL_LOG_CATEGORY_RENDER, "cannot draw the text window: %s", SDL_GetError());
}

SdlTextWindow::~SdlTextWindow() {
  if (detach_) detach_(this);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void SdlTextWindow::Show(bool visible) {
  if (window_ == nullptr) return;
  if (visible) {
    SDL_ShowWindow(window_);
    Draw();
  } else {
    SDL_HideWindow(window_);
  }
}

void SdlTextWindow::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEWHEEL:
      Wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
      break;
    case SDL_KEYDOWN:
      ScrollKey(VirtualKeyOf(event.key.keysym));
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: Resize(event.window.data1, event.window.data2); break;
        case SDL_WINDOWEVENT_EXPOSED: dirty_ = true; break;
        case SDL_WINDOWEVENT_CLOSE: PostClose(); break;
        default: break;
      }
      break;
    default: break;
  }
  DrawIfChanged();
}

void SdlTextWindow::DrawIfChanged() {
  if (dirty_ && window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0) Draw();
}

void SdlTextWindow::Paint() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const int stride = PixelStride(w);
  picture_.assign(static_cast<std::size_t>(stride) * h, 0);
  const PixelBuffer picture{picture_.data(), w, h, stride};
  const std::size_t visible = static_cast<std::size_t>(visibleRows());
  if (font_) {
    const TextRect clip{kMargin, kMargin, w - kMargin - kBarWidth, h - kMargin};
    for (std::size_t i = 0; i < visible && top() + i < rows().size(); ++i) {
      font_->DrawText(picture, kMargin, kMargin + static_cast<int>(i) * TextRenderer::kCellHeight, rows()[top() + i],
                      kTextColour, &clip);
    }
  }
  if (rows().size() <= visible || w < kBarWidth) return;
  // The thumb: the part of the whole on show.
  const long long total = static_cast<long long>(rows().size());
  const int thumbTop = static_cast<int>(h * static_cast<long long>(top()) / total);
  const int thumbHeight = std::max(8, static_cast<int>(h * static_cast<long long>(visible) / total));
  for (int y = thumbTop; y < std::min(h, thumbTop + thumbHeight); ++y) {
    std::uint8_t* row = picture_.data() + static_cast<std::size_t>(h - 1 - y) * stride;
    std::memset(row + (w - kBarWidth) * 3, kBarGrey, kBarWidth * 3);
  }
}

void SdlTextWindow::Draw() {
  dirty_ = false;
  if (renderer_ == nullptr) return;
  Paint();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w <= 0 || h <= 0) return;
  if (texture_ == nullptr || textureW_ != w || textureH_ != h) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    textureW_ = w;
    textureH_ = h;
    if (texture_ == nullptr) return;
  }
  staging_.resize(static_cast<std::size_t>(w) * h);
  const int stride = PixelStride(w);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = picture_.data() + static_cast<std::size_t>(h - 1 - y) * stride;
    std::uint32_t* dst = staging_.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x, src += 3) dst[x] = 0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
  }
  SDL_UpdateTexture(texture_, nullptr, staging_.data(), w * 4);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

std::vector<std::uint32_t> SdlTextWindow::ReadBack(int* width, int* height) {
  std::vector<std::uint32_t> pixels;
  *width = *height = 0;
  if (renderer_ == nullptr) return pixels;
  Draw();
  // The frame just presented is read again from a fresh copy of the same picture.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_GetRendererOutputSize(renderer_, width, height);
  pixels.resize(static_cast<std::size_t>(*width) * *height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), *width * 4) != 0) pixels.clear();
  return pixels;
}

}  // namespace platform
