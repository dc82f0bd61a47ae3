// The SDL2 backend: real clock, SDL's event queue as the message loop's wait, boxes in the window.
#include "platform/sdl/sdlbackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cdio/version.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/cp932.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlgamepad.h"
#include "platform/sdl/sdlmediadriver.h"
#include "platform/sdl/sdlmovie.h"
#include "platform/sdl/sdltextwindow.h"
#include "platform/sdl/sdlwindowsurface.h"

namespace platform {

namespace {

// Wakes SDL_WaitEvent when another thread posts into the queue, and hands window and input
// events to the window surface.
class SdlEventSource final : public EventSource {
 public:
  SdlEventSource() : wakeEvent_(SDL_RegisterEvents(2)), raiseEvent_(wakeEvent_ + 1) {}
  void PollEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    DrawTextWindows();
  }
  void WaitEvents(int timeoutMs) override {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeoutMs < 0 ? 1000 : timeoutMs)) Handle(e);
    DrawTextWindows();
  }
  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }
  // Any thread: asks the UI thread to bring the window to the front.
  void RequestRaise() {
    SDL_Event e{};
    e.type = raiseEvent_;
    SDL_PushEvent(&e);
  }
  void SetSurface(SdlWindowSurface* surface) { surface_ = surface; }
  SdlWindowSurface* surface() const { return surface_; }
  // An event that is not the window's own input (a raise request, a wake-up, a gamepad coming
  // or going), while a dialog has the window.
  void HandleOther(const SDL_Event& e) {
    if (gamepads_.HandleDeviceEvent(e) || ToTextWindow(e)) return;
    if (surface_ != nullptr && e.type == raiseEvent_) surface_->Raise();
  }
  void ForgetSurface(SdlWindowSurface* surface) {
    if (surface_ == surface) surface_ = nullptr;
  }
  void AddTextWindow(SdlTextWindow* window) { textWindows_.push_back(window); }
  void ForgetTextWindow(SdlTextWindow* window) {
    textWindows_.erase(std::remove(textWindows_.begin(), textWindows_.end(), window), textWindows_.end());
  }

 private:
  // The events of a text window go to it; its focus changes tell the display window whether the
  // program as a whole still has the focus.
  bool ToTextWindow(const SDL_Event& e) {
    const Uint32 id = EventWindowId(e);
    for (SdlTextWindow* window : textWindows_) {
      if (id == 0 || window->windowId() != id) continue;
      window->HandleEvent(e);
      if (surface_ != nullptr && e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
        surface_->ProgramFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      }
      return true;
    }
    return false;
  }
  void DrawTextWindows() {
    for (SdlTextWindow* window : textWindows_) window->DrawIfChanged();
  }
  void Handle(const SDL_Event& e) {
    if (gamepads_.HandleDeviceEvent(e) || ToTextWindow(e) || surface_ == nullptr) return;
    if (e.type == raiseEvent_) {
      surface_->Raise();
    } else {
      surface_->HandleEvent(e);
    }
  }
  Uint32 wakeEvent_;
  Uint32 raiseEvent_;
  SdlWindowSurface* surface_ = nullptr;
  std::vector<SdlTextWindow*> textWindows_;
  SdlGamepads gamepads_;
};

// Boxes are drawn in the game window with the display font, so they read the same on every
// desktop and in full screen. Without a window (or a font) the box is said on the terminal and
// its first button taken.
class SdlMessageBoxes final : public MessageBoxes {
 public:
  SdlMessageBoxes(SdlEventSource& events, Clock& clock) : events_(events), clock_(clock) {}
  void CloseBoxesFrom(std::int64_t micros) override { closeFrom_ = micros; }
  int Show(std::string_view text, std::string_view caption, unsigned type) override {
    DialogContent content = MessageBoxContent(text, caption, type);
    return ShowDialog(content);
  }
  int ShowDialog(DialogContent& content) override {
    Dialog dialog(content);
    SdlWindowSurface* surface = events_.surface();
    if (surface != nullptr && !font_ && !fontTried_) {
      fontTried_ = true;
      font_ = TextRenderer::Create("");
    }
    if (surface != nullptr && font_) {
      const auto timeUp = [this] { return closeFrom_ && clock_.NowMicros() >= *closeFrom_; };
      if (const std::optional<int> answer =
              surface->RunDialog(dialog, *font_, [this](const SDL_Event& e) { events_.HandleOther(e); }, timeUp)) {
        content.rows = dialog.content().rows;
        return *answer;
      }
    }
    std::fprintf(stderr, "%s: %s\n", cp932::ToUtf8(content.caption).c_str(), cp932::ToUtf8(content.text).c_str());
    return dialog.content().buttons.front().result;
  }

 private:
  SdlEventSource& events_;
  Clock& clock_;
  std::optional<std::int64_t> closeFrom_;
  std::unique_ptr<TextRenderer> font_;
  bool fontTried_ = false;
};

}  // namespace

struct SdlBackend::Impl {
  RealClock clock;
  MessageQueue queue{clock};
  SdlEventSource events;
  SdlMessageBoxes boxes{events, clock};
  // The one mixer device: music, CD audio and the sound of movies.
  std::shared_ptr<SdlAudio> audio = std::make_shared<SdlAudio>();
};

SdlBackend::SdlBackend() {
  // Control+C on the terminal ends the program as it would end any other; the window's close
  // button is the player's way to ask, and it arrives as WM_CLOSE.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
  }
  impl_ = std::make_unique<Impl>();
  impl_->queue.SetEventSource(&impl_->events);
}

SdlBackend::~SdlBackend() {
  impl_->queue.SetEventSource(nullptr);
  impl_.reset();
  SDL_Quit();
}

Clock& SdlBackend::clock() { return impl_->clock; }
MessageQueue& SdlBackend::queue() { return impl_->queue; }
MessageBoxes& SdlBackend::boxes() { return impl_->boxes; }

bool SdlBackend::ChangeDisplayMode(std::uint32_t modeWord) {
  // The desktop's mode is never changed: full screen is a scaled borderless window, so every
  // request (and the restore, mode word 0) succeeds as far as the monitor is concerned.
  (void)modeWord;
  return true;
}

void SdlBackend::BringToFront() {
  // Raising happens on the UI thread when the window surface sees this event.
  impl_->events.RequestRaise();
}

std::unique_ptr<MediaDevices> SdlBackend::CreateMediaDevices(const MediaSettings& settings) {
  return std::make_unique<MediaDevices>(CreateSdlMediaDriver(settings, DefaultSoundFontFolders(), impl_->audio));
}

std::unique_ptr<MoviePlayer> SdlBackend::CreateMoviePlayer(WindowSurface& surface) {
  return CreateSdlMoviePlayer(impl_->queue, surface, *impl_->audio);
}

std::string SdlBackend::LibraryVersions() const {
  auto dotted = [](unsigned major, unsigned minor, unsigned patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  };
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  const SDL_version* mixer = Mix_Linked_Version();
  const unsigned format = avformat_version();
  const unsigned codec = avcodec_version();
  // The version, without the system it was built for.
  const std::string cdio = cdio_version_string;
  return "SDL " + dotted(sdl.major, sdl.minor, sdl.patch) + "\nSDL_mixer " + dotted(mixer->major, mixer->minor, mixer->patch) +
         "\nlibavformat " + dotted(format >> 16, (format >> 8) & 0xFF, format & 0xFF) + ", libavcodec " +
         dotted(codec >> 16, (codec >> 8) & 0xFF, codec & 0xFF) + "\nlibcdio " + cdio.substr(0, cdio.find(' '));
}

std::unique_ptr<WindowSurface> SdlBackend::CreateWindowSurface() {
  // The backend outlives the display window that owns the surface.
  Impl* impl = impl_.get();
  auto surface = std::make_unique<SdlWindowSurface>([impl](SdlWindowSurface* gone) { impl->events.ForgetSurface(gone); });
  impl->events.SetSurface(surface.get());
  return surface;
}

std::unique_ptr<TextWindow> SdlBackend::CreateTextWindow(std::string_view sjisTitle, int x, int y, int width, int height) {
  Impl* impl = impl_.get();
  auto window = std::make_unique<SdlTextWindow>(sjisTitle, x, y, width, height,
                                                [impl](SdlTextWindow* gone) { impl->events.ForgetTextWindow(gone); });
  impl->events.AddTextWindow(window.get());
  return window;
}

}  // namespace platform
