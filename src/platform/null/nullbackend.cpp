// The headless backend.
#include "platform/null/nullbackend.h"

#include "platform/movie/movieplayback.h"
#include "platform/null/nulltextwindow.h"
#include "platform/null/nullwindowsurface.h"

namespace platform {

// Display mode requests are logged rather than carried out, and movie players share the backend's
// message queue, which runs on its virtual clock.
NullBackend::NullBackend() = default;

bool NullBackend::ChangeDisplayMode(std::uint32_t modeWord) {
  // Kept in request order, duplicates included.
  displayModes_.push_back(modeWord);
  return true;
}

std::unique_ptr<WindowSurface> NullBackend::CreateWindowSurface() { return std::make_unique<NullWindowSurface>(); }

std::unique_ptr<TextWindow> NullBackend::CreateTextWindow(std::string_view sjisTitle, int x, int y, int width, int height) {
  return std::make_unique<NullTextWindow>(sjisTitle, x, y, width, height);
}

std::unique_ptr<MoviePlayer> NullBackend::CreateMoviePlayer(WindowSurface& surface) {
  return CreateSurfaceMoviePlayer(queue_, surface);
}

}  // namespace platform
