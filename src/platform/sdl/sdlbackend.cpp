// The SDL2 backend: real clock, SDL's event queue as the message loop's wait, SDL message boxes.
#include "platform/sdl/sdlbackend.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/cp932.h"
#include "platform/messages.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlmediadriver.h"
#include "platform/sdl/sdlmovie.h"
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
  }
  void WaitEvents(int timeoutMs) override {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeoutMs < 0 ? 1000 : timeoutMs)) Handle(e);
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
  void ForgetSurface(SdlWindowSurface* surface) {
    if (surface_ == surface) surface_ = nullptr;
  }

 private:
  void Handle(const SDL_Event& e) {
    if (surface_ == nullptr) return;
    if (e.type == raiseEvent_) {
      surface_->Raise();
    } else {
      surface_->HandleEvent(e);
    }
  }
  Uint32 wakeEvent_;
  Uint32 raiseEvent_;
  SdlWindowSurface* surface_ = nullptr;
};

class SdlMessageBoxes final : public MessageBoxes {
 public:
  int Show(std::string_view text, std::string_view caption, unsigned type) override {
    const std::string message = cp932::ToUtf8(text);
    const std::string title = cp932::ToUtf8(caption);
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    switch (type & 0x0F) {
      case MB_OKCANCEL:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "キャンセル"};
        break;
      case MB_YESNO:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "いいえ"};
        break;
      default:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
    }
    // The program's boxes are white text on black.
    const SDL_MessageBoxColorScheme colours = {{
        {0, 0, 0},        // background
        {255, 255, 255},  // text
        {255, 255, 255},  // button border
        {0, 0, 0},        // button background
        {128, 128, 128},  // button selected
    }};
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    const SDL_MessageBoxData data = {flags, nullptr, title.c_str(), message.c_str(), count, buttons, &colours};
    int answer = IDOK;
    if (SDL_ShowMessageBox(&data, &answer) != 0) {
      // No display to show it on: say it on the terminal and take the default.
      std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
      answer = buttons[0].buttonid;
    }
    return answer;
  }
};

}  // namespace

struct SdlBackend::Impl {
  RealClock clock;
  MessageQueue queue{clock};
  SdlEventSource events;
  SdlMessageBoxes boxes;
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

std::unique_ptr<WindowSurface> SdlBackend::CreateWindowSurface() {
  // The backend outlives the display window that owns the surface.
  Impl* impl = impl_.get();
  auto surface = std::make_unique<SdlWindowSurface>([impl](SdlWindowSurface* gone) { impl->events.ForgetSurface(gone); });
  impl->events.SetSurface(surface.get());
  return surface;
}

}  // namespace platform
