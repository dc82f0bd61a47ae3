// The SDL backend's movie output: pictures on the window's YUV texture, sound on the mixer's hook.
#include "platform/sdl/sdlmovie.h"

#include "platform/movie/movieplayback.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlwindowsurface.h"

namespace platform {

namespace {

class SdlMovieOutput final : public MovieOutput {
 public:
  SdlMovieOutput(WindowSurface& surface, SdlAudio& audio)
      : surface_(surface), sdl_(dynamic_cast<SdlWindowSurface*>(&surface)), audio_(audio) {}

  // Without a renderer (no display) the pictures go into the window's pixels instead.
  PictureFormat format() const override {
    return sdl_ != nullptr && sdl_->CanShowVideo() ? PictureFormat::Yuv420 : PictureFormat::Bgr640x480;
  }
  void Show(const MoviePicture& picture) override {
    if (picture.format == PictureFormat::Yuv420) {
      if (sdl_ != nullptr) sdl_->PresentVideo(picture);
      return;
    }
    surface_.Blit(0, 0, picture.width, picture.height,
                  PixelView{picture.planes[0], picture.width, picture.height, picture.strides[0]}, 0, 0);
    surface_.Present();
  }
  void HideCursor() override { surface_.ShowCursor(false); }
  bool realTime() const override { return true; }
  bool StartSound(Sound* sound) override { return audio_.StartMovieSound(sound); }
  void StopSound() override { audio_.StopMovieSound(); }
  std::int64_t SoundHeardMicros() const override { return audio_.MovieSoundHeardMicros(); }

 private:
  WindowSurface& surface_;
  SdlWindowSurface* sdl_;
  SdlAudio& audio_;
};

}  // namespace

std::unique_ptr<MoviePlayer> CreateSdlMoviePlayer(MessageQueue& queue, WindowSurface& surface, SdlAudio& audio) {
  return std::make_unique<MoviePlayback>(queue, std::make_unique<SdlMovieOutput>(surface, audio));
}

}  // namespace platform
