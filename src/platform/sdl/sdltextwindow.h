// A text window of its own on SDL2 (the log pane in debug mode): its own SDL window and renderer,
// the rows drawn with the display font, redrawn when the event loop next looks.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/textrenderer.h"
#include "platform/textwindow.h"

namespace platform {

class SdlTextWindow final : public TextWindow {
 public:
  // `detach` runs when the window goes (the backend stops handing it events).
  SdlTextWindow(std::string_view sjisTitle, int x, int y, int width, int height,
                std::function<void(SdlTextWindow*)> detach);
  ~SdlTextWindow() override;

  void Show(bool visible) override;
  // Takes the events of this window: wheel, scroll keys, resizing, exposure and the close button.
  void HandleEvent(const SDL_Event& event);
  // Draws what changed since the last look, if anything.
  void DrawIfChanged();

  Uint32 windowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }
  SDL_Window* sdlWindow() const { return window_; }
  // Draws the window now and reads its pixels back (0xAARRGGBB, rows top-down).
  std::vector<std::uint32_t> ReadBack(int* width, int* height);

 protected:
  void Changed() override { dirty_ = true; }

 private:
  void Draw();
  // The rows on show into picture_: white on black, with a bar at the right edge telling where
  // they are in the whole.
  void Paint();

  std::function<void(SdlTextWindow*)> detach_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0;
  int textureH_ = 0;
  std::unique_ptr<TextRenderer> font_;
  std::vector<std::uint8_t> picture_;  // BGR, bottom-up, as the font draws
  std::vector<std::uint32_t> staging_;
  bool dirty_ = true;
};

}  // namespace platform
