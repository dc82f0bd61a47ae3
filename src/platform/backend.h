// What the engine asks of a platform backend: null for tests and --headless, SDL2 for players.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/mediadevice.h"
#include "platform/messagebox.h"
#include "platform/messagequeue.h"
#include "platform/movie.h"
#include "platform/textwindow.h"
#include "platform/windowsurface.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual Clock& clock() = 0;
  virtual MessageQueue& queue() = 0;
  virtual MessageBoxes& boxes() = 0;

  // Screen mode request (bits 0..3 depth, 4..15 resolution, 16 full screen only, 17 test only);
  // 0 restores the desktop's mode. True on success.
  virtual bool ChangeDisplayMode(std::uint32_t modeWord) = 0;
  // Any thread: brings the program's window to the front (a second copy was started).
  virtual void BringToFront() = 0;
  // The display window's picture and input; one per program.
  virtual std::unique_ptr<WindowSurface> CreateWindowSurface() = 0;
  // A window of text beside the display window (the log pane of debug mode), hidden until shown;
  // null from a backend that shows no windows besides the display window.
  virtual std::unique_ptr<TextWindow> CreateTextWindow(std::string_view sjisTitle, int x, int y, int width, int height) {
    (void)sjisTitle, (void)x, (void)y, (void)width, (void)height;
    return nullptr;
  }
  // The music and movie devices; the sound manager makes one table for the program's life.
  virtual std::unique_ptr<MediaDevices> CreateMediaDevices(const MediaSettings& settings) = 0;
  // A movie player showing into `surface` (which outlives it), with its sound on the program's
  // audio device.
  virtual std::unique_ptr<MoviePlayer> CreateMoviePlayer(WindowSurface& surface) = 0;
  // The libraries the backend plays through, with the versions in use, one a line ("SDL 2.26.5");
  // empty for one that uses none.
  virtual std::string LibraryVersions() const { return {}; }
};

}  // namespace platform
