// A movie player behind the media device operations.
#include "platform/movie/moviedevice.h"

#include <utility>

#include "platform/filesystem.h"

namespace platform {

namespace {

// Puts a movie player behind the media device interface. OpenMovieDevice checks the path, lets the
// player open it and only then hands out a device that owns the player. Device calls are forwarded
// to that player, and its true or false results become MEDIAERR codes, so the reason text goes no
// further than here.
class MovieDevice final : public MediaDevice {
 public:
  explicit MovieDevice(std::unique_ptr<MoviePlayer> player) : player_(std::move(player)) {}

  std::uint32_t Play(std::uint32_t, std::optional<std::uint32_t>, EndHandler ended) override {
    std::string why;
    return player_->Play(std::move(ended), &why) ? MEDIAERR_NONE : MEDIAERR_INVALID_FILE;
  }
  std::uint32_t Stop() override {
    player_->Stop();
    return MEDIAERR_NONE;
  }
  std::uint32_t Mode(std::uint32_t* mode) override {
    *mode = player_->IsPlaying() ? MEDIA_MODE_PLAY : MEDIA_MODE_STOP;
    return MEDIAERR_NONE;
  }
  // The handle is the player's own address as an integer, so it means something only while this
  // device lives.
  std::uint32_t MovieWindow(std::uintptr_t* handle) override {
    *handle = reinterpret_cast<std::uintptr_t>(player_.get());
    return MEDIAERR_NONE;
  }
  // The movie always fills the display window.
  std::uint32_t PlaceMovieWindow(int, int, int, int) override { return MEDIAERR_NONE; }

 private:
  std::unique_ptr<MoviePlayer> player_;
};

}  // namespace

std::uint32_t OpenMovieDevice(std::unique_ptr<MoviePlayer> player, const std::string& path,
                              std::unique_ptr<MediaDevice>* device) {
  // Checked before the player is touched, so a missing path or a folder gets its own code instead
  // of the invalid file one.
  if (!PathExists(path) || IsFolder(path)) return MEDIAERR_FILE_NOT_FOUND;
  std::string why;
  if (!player || !player->Open(path, &why)) return MEDIAERR_INVALID_FILE;
  *device = std::make_unique<MovieDevice>(std::move(player));
  return MEDIAERR_NONE;
}

}  // namespace platform
