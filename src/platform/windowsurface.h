// The 640x480 picture the player sees, and the input of the window that shows it.
//
// Pixels use the engine's picture layout (24-bit BGR, rows bottom-up, each padded to 4 bytes), so
// the display copies rectangles of its pictures here without conversion. Both backends keep the
// pixels in memory (tests read them back, --screenshot writes them); the SDL backend also shows
// them in its window, scaled to whatever size the player gives it. A small overlay may stand over
// the pixels where they are shown without ever being drawn into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Window;

// A read-only view of a picture in the engine's layout.
struct PixelView {
  const std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row, a multiple of 4
};

constexpr int PixelStride(int width) { return (width * 3 + 3) & ~3; }

// A part of the window in top-left coordinates; right and bottom are exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  // The smallest rectangle holding both.
  PixelRect Union(const PixelRect& o) const;
  PixelRect Intersection(const PixelRect& o) const;
};

// A small picture shown over the window's pixels: 4 bytes a pixel (blue, green, red, alpha) with
// the colour already multiplied by its alpha, rows top-down. Empty when there is none.
struct Overlay {
  int x = 0;  // top-left corner on the window
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  bool empty() const { return width <= 0 || height <= 0; }
};

// How the picture is scaled into a window larger than it: whole multiples only (sharp, with
// bars), as large as the aspect allows (smoothed), or whole multiples from twice the size up and
// the largest fit below that.
enum class ScalingMode { Auto, Integer, Fit };

class WindowSurface {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  WindowSurface();
  // Hands the last picture to the final-frame handler, if one is set.
  virtual ~WindowSurface();

  // Copies w x h pixels from (sx, sy) of src to (dx, dy) of the window (top-left origins),
  // clipped to both pictures.
  void Blit(int dx, int dy, int w, int h, const PixelView& src, int sx, int sy);
  // Copies the pixels of columns first, first + step, … below `end` of src's row y to the same
  // places of the window (top-left origins): what a stripe step changed in the row.
  void BlitColumns(const PixelView& src, int y, int first, int step, int end);
  // Inverts the colours of a rectangle (the choice highlight).
  void InvertRect(int x, int y, int w, int h);
  // The window's pixels as last drawn.
  PixelView Pixels() const { return {pixels_.data(), kWidth, kHeight, PixelStride(kWidth)}; }
  // What the window shows now: its pixels with the overlay over them, or the movie picture a
  // backend shows in their place.
  virtual PixelView Shown() { return WithOverlay(); }
  // Puts an overlay over the pixels as they are shown, in place of the one before; an empty one
  // takes it away, and the window shows its pixels as they stand. The pixels never change.
  void SetOverlay(Overlay overlay);
  // Makes what has been drawn visible (the SDL backend uploads and presents it).
  virtual void Present() {}
  // Counts Present calls; tests use it to see each frame of a transition.
  std::uint64_t presentCount() const { return presents_; }

  // The window that receives this window's input messages.
  virtual void SetInputTarget(Window* target) { target_ = target; }
  Window* inputTarget() const { return target_; }
  // Called with the window's pixels as it goes away (--screenshot of the program's last frame).
  void SetFinalFrameHandler(std::function<void(const PixelView&)> handler) { finalFrame_ = std::move(handler); }
  // Called with what the window shows, box included, when F12 is pressed while a box has the input.
  void SetBoxScreenshotHandler(std::function<void(const PixelView&)> handler) { boxScreenshot_ = std::move(handler); }
  virtual void SetTitle(std::string_view sjisTitle) = 0;
  virtual void Show(bool visible) = 0;
  // Borderless desktop full screen with the picture scaled, or a normal window.
  virtual bool SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;
  // Takes effect at once: the picture is drawn again in the new scale.
  virtual void SetScaling(ScalingMode mode) { scaling_ = mode; }
  ScalingMode scaling() const { return scaling_; }
  // Top-left corner of the window on the desktop.
  virtual std::pair<int, int> Position() const = 0;
  virtual void Move(int x, int y) = 0;
  // Size of the desktop the window is on, for keeping the window on screen.
  virtual std::pair<int, int> DesktopSize() const { return {kWidth, kHeight}; }
  // Hides the window to the task bar (full screen losing the focus).
  virtual void Minimize() {}
  // The mouse pointer over the window; hidden during transitions and by some system screens.
  virtual void ShowCursor(bool visible) { (void)visible; }
  virtual bool IsKeyDown(int virtualKey) const = 0;
  // Whether a key is down: held by the player, or by an input script from its keydown to its
  // keyup (--input's messages never reach the system's own key state).
  bool KeyHeld(int virtualKey) const { return IsKeyDown(virtualKey) || scriptedKeys_.count(virtualKey) != 0; }
  void HoldScriptedKey(int virtualKey, bool down) {
    down ? (void)scriptedKeys_.insert(virtualKey) : (void)scriptedKeys_.erase(virtualKey);
  }
  // Mouse position in 640x480 window coordinates.
  virtual std::pair<int, int> CursorPos() const = 0;
  // Puts the pointer over a picture position (the gamepad moves it between buttons); the move is
  // not reported back as a WM_MOUSEMOVE.
  virtual void SetCursorPos(int x, int y) = 0;
  virtual bool IsActive() const = 0;

 protected:
  static constexpr PixelRect kWhole{0, 0, kWidth, kHeight};

  void CountPresent() { ++presents_; }
  std::function<void(const PixelView&)> boxScreenshot_;
  // The pixels with the overlay laid over them (the pixels themselves while there is none).
  PixelView WithOverlay();
  // What has changed in what the window shows since the last call: the pixels drawn, and where
  // the overlay came, moved or went. A backend that shows the picture sends only that part again.
  PixelRect TakeChanged() { return std::exchange(changed_, PixelRect{}); }
  // Lays the overlay over the part `area` of a picture of blue-green-red pixels `pixelBytes`
  // apart whose top-left row y starts at rows + y * rowStep.
  void LayOverlay(std::uint8_t* rows, std::ptrdiff_t rowStep, int pixelBytes, const PixelRect& area) const;
  // The overlay has changed: a backend that shows the picture shows it again.
  virtual void OverlayChanged() {}
  Window* target_ = nullptr;
  ScalingMode scaling_ = ScalingMode::Auto;

 private:
  void Changed(const PixelRect& area) { changed_ = changed_.Union(area.Intersection(kWhole)); }
  PixelRect OverlayRect() const { return {overlay_.x, overlay_.y, overlay_.x + overlay_.width, overlay_.y + overlay_.height}; }

  std::vector<std::uint8_t> pixels_;
  PixelRect changed_ = kWhole;
  Overlay overlay_;
  std::vector<std::uint8_t> withOverlay_;
  std::uint64_t presents_ = 0;
  std::function<void(const PixelView&)> finalFrame_;
  std::set<int> scriptedKeys_;
};

}  // namespace platform
