// The player's window on SDL2: the 640x480 picture scaled into a resizable or full-screen window,
// and SDL input turned into the Windows messages the display window handles.
#pragma once

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/movie/moviedecoder.h"
#include "platform/sdl/pixelkernels.h"
#include "platform/sdl/sdlgamepad.h"
#include "platform/textrenderer.h"
#include "platform/windowsurface.h"

namespace platform {

// Where the 640x480 picture sits in an output of w x h, centred with black bars: the largest
// whole multiple that fits (Integer, and Auto from 2x up), or the largest size of its aspect (Fit,
// Auto below 2x, and Integer when even 1x does not fit).
struct Letterbox {
  int x = 0;
  int y = 0;
  int w = WindowSurface::kWidth;
  int h = WindowSurface::kHeight;
  bool integerScale = true;  // a whole multiple, drawn sharp; otherwise smoothed

  static Letterbox For(int outputWidth, int outputHeight, ScalingMode mode);
  // The picture position under an output position (may fall outside 0..639 / 0..479 in the bars).
  std::pair<int, int> ToPicture(int outputX, int outputY) const;
};

// A frame read back from the window, as SDL_RenderReadPixels gives it (0xAARRGGBB).
struct WindowFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The window an input or window event is for; 0 for events of no window.
Uint32 EventWindowId(const SDL_Event& event);

class SdlWindowSurface final : public WindowSurface {
 public:
  // Starts SDL's video subsystem if need be; without a usable display the pixels stay in memory
  // only. `detach` runs when the surface goes (the backend stops handing it events).
  explicit SdlWindowSurface(std::function<void(SdlWindowSurface*)> detach = {});
  ~SdlWindowSurface() override;

  void Present() override;
  PixelView Shown() override;
  // Shows a movie picture (planar 4:2:0, any size) in the picture's place, scaled into the same
  // letterbox, until the next Present. False when the window cannot take YUV pictures.
  bool PresentVideo(const MoviePicture& picture);
  bool CanShowVideo() const { return renderer_ != nullptr; }
  void SetTitle(std::string_view sjisTitle) override;
  void Show(bool visible) override;
  bool SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() const override;
  void SetScaling(ScalingMode mode) override;
  std::pair<int, int> Position() const override;
  void Move(int x, int y) override;
  std::pair<int, int> DesktopSize() const override;
  void Minimize() override;
  void ShowCursor(bool visible) override;
  bool IsKeyDown(int virtualKey) const override;
  std::pair<int, int> CursorPos() const override;
  void SetCursorPos(int x, int y) override;
  bool IsActive() const override { return active_; }

  // UI thread, from the backend's event source: turns one SDL event into messages posted to the
  // input target. Returns false for events that are not this window's concern.
  bool HandleEvent(const SDL_Event& event);

  // Another window of the program gained or lost the focus: the program stays active while any
  // of its windows has it.
  void ProgramFocus(bool gained);

  // Restores and raises the window (a second copy of the program was started).
  void Raise();

  // Runs `dialog` modally over the window's picture until a button is chosen, and returns its
  // result; the picture is shown as it was afterwards. Input goes to the dialog only; events that
  // are not the window's (`otherEvent`) and window changes are handled as usual meanwhile.
  // Null when there is no window to show it in.
  std::optional<int> RunDialog(Dialog& dialog, TextRenderer& font, const std::function<void(const SDL_Event&)>& otherEvent);

  SDL_Window* sdlWindow() const { return window_; }
  // The conversion the window's picture goes through (the widest the processor has unless
  // told); tests and benchmarks compare the paths.
  void SetPixelKernels(const PixelKernels& kernels);
  // Draws the last presented picture again and reads the window's pixels back.
  WindowFrame ReadBack();

 private:
  void OverlayChanged() override;
  // Converts the part `area` of a 640x480 picture into the staging rows.
  void Convert(const PixelView& picture, const PixelRect& area);
  // Sends the staging rows of `area` to the texture (all of them when it may have lost any).
  void Upload(PixelRect area);
  // Shows what changed since the last time: only that part is converted and sent.
  void ShowChanges();
  // Shows a picture other than the window's pixels (a dialog over them), whole.
  void ShowPicture(const PixelView& picture);
  // A new texture for the picture, as after the renderer lost its device.
  void RecreateTexture();
  // The window's pixels take what the movie showed last (the final frame of a run during a movie).
  void KeepVideoInPixels();
  void Render();
  // Where the picture sits in the renderer's output of w x h.
  Letterbox BoxFor(int outputWidth, int outputHeight) const { return Letterbox::For(outputWidth, outputHeight, scaling_); }
  // Draws the picture as last shown again.
  void Redraw();
  // The picture position under a window position (mouse events come in window points).
  std::pair<int, int> PictureAt(int windowX, int windowY) const;
  bool HasWindowManager() const;
  bool SetDesktopSized(bool fullScreen);
  void Post(std::uint32_t msg, WPARAM wParam, LPARAM lParam);
  WPARAM MouseKeys() const;
  void PostMouse(std::uint32_t msg, int windowX, int windowY);
  void KeyEvent(const SDL_KeyboardEvent& key, bool down);
  void PadButtonEvent(const SDL_ControllerButtonEvent& button, bool down);
  void PostButton(std::uint32_t mask, std::uint32_t downMsg, std::uint32_t upMsg, bool down);
  void TextEvent(const char* utf8);
  void SetActive(bool active);
  void ReleaseAllKeys();

  std::function<void(SdlWindowSurface*)> detach_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* video_ = nullptr;  // the movie's pictures, while videoShowing_
  bool videoShowing_ = false;
  MoviePicture videoPicture_;  // holds the movie's last picture while it shows
  bool videoStarted_ = false;
  bool fullScreen_ = false;  // without a window, or made by hand without a window manager
  SDL_Rect windowed_{0, 0, kWidth, kHeight};  // the window's place before full screen
  // A place asked for before the window manager framed the window: put again once it has, as
  // only then is the frame known and left out.
  std::optional<std::pair<int, int>> placement_;
  bool active_ = false;
  std::pair<int, int> cursor_{0, 0};
  // Where the pointer was put: the motion the warp causes is no move of the player's.
  std::optional<std::pair<int, int>> warpedTo_;
  StickSteps stick_;
  std::bitset<SDL_NUM_SCANCODES> pressed_;
  std::array<std::uint8_t, 256> keyCount_{};  // keys held per virtual key (left and right Control...)
  std::uint32_t buttons_ = 0;                  // SDL_BUTTON masks held
  std::vector<std::uint32_t> staging_;         // the picture as last shown, as the texture takes it
  const PixelKernels* kernels_ = &BestPixelKernels();
  bool convertAll_ = true;  // the staging rows may not hold the pixels (first frame, after a movie or a dialog)
  bool uploadAll_ = true;   // the texture may not hold the staging rows
};

}  // namespace platform
