// Headless media devices that record calls and complete on demand.
#include "platform/null/nullmedia.h"

#include <utility>

#include "platform/movie/moviedevice.h"
#include "platform/movie/movieplayback.h"
#include "platform/window.h"

namespace platform {

namespace {

// Media hardware is imitated by Devices whose calls become text lines in a shared NullMedia, where
// a test scripts failures, tracks and ends. A play only marks its device as running and stores the
// end handler; Complete, called by a test or by a movie's own end, takes that handler and runs it.
// NullMedia keeps plain pointers to open devices by serial and must outlive both devices and
// drivers, which refer back to it. One mutex guards the shared state; it is released before end
// handlers run.
const char* TypeName(MediaType type) {
  switch (type) {
    case MediaType::Wave: return "WAVE";
    case MediaType::CdAudio: return "CD";
    case MediaType::Midi: return "MIDI";
    case MediaType::Movie: return "MOVIE";
  }
  return "?";
}

}  // namespace

class NullMedia::Device final : public MediaDevice {
 public:
  Device(NullMedia& media, int serial, MediaType type, std::unique_ptr<MediaDevice> movie)
      : media_(media), serial_(serial), type_(type), movie_(std::move(movie)) {}
  // The movie goes first because its end callback uses this device. Record takes the mutex itself,
  // so the lock for the erase comes after it; the other way round would deadlock.
  ~Device() override {
    movie_.reset();
    media_.Record("close " + std::to_string(serial_));
    std::lock_guard lock(media_.mutex_);
    media_.devices_.erase(serial_);
  }

  // The call is recorded before any check, so a refused play shows up in the record too.
  std::uint32_t Play(std::uint32_t from, std::optional<std::uint32_t> to, EndHandler ended) override {
    media_.Record("play " + std::to_string(serial_) + " from=" + std::to_string(from) +
                  " to=" + (to ? std::to_string(*to) : std::string("-")));
    // In TMSF the low byte of `from` is the track, so 0x02 asks for track 2. TrackLength takes the
    // mutex, which is why this check runs before the lock below.
    if (type_ == MediaType::CdAudio && format_ == MediaTimeFormat::Tmsf) {
      std::uint32_t length;
      if (TrackLength(static_cast<int>(from & 0xFF), &length) != MEDIAERR_NONE) return MEDIAERR_OUTOFRANGE;
    }
    {
      // Handler and flag are set before the movie starts, so an end reported at once already finds
      // them.
      std::lock_guard lock(media_.mutex_);
      ended_ = std::move(ended);
      playing_ = true;
    }
    // A real movie ends by itself on the virtual clock, as a test's Complete would end it.
    if (!movie_) return MEDIAERR_NONE;
    const std::uint32_t error = movie_->Play(from, to, [this] { media_.Complete(serial_); });
    // A movie that failed to start gets its flag and handler undone, so a later Complete does not
    // count it.
    if (error != MEDIAERR_NONE) {
      std::lock_guard lock(media_.mutex_);
      playing_ = false;
      ended_ = nullptr;
    }
    return error;
  }
  // Drops the handler without running it: a stopped play reports no end. The movie is stopped
  // before the mutex is taken, since its end callback leads to Complete, which needs that mutex.
  std::uint32_t Stop() override {
    media_.Record("stop " + std::to_string(serial_));
    if (movie_) movie_->Stop();
    std::lock_guard lock(media_.mutex_);
    playing_ = false;
    ended_ = nullptr;
    return MEDIAERR_NONE;
  }
  std::uint32_t Mode(std::uint32_t* mode) override {
    std::lock_guard lock(media_.mutex_);
    *mode = playing_ ? MEDIA_MODE_PLAY : MEDIA_MODE_STOP;
    return MEDIAERR_NONE;
  }
  std::uint32_t SetTimeFormat(MediaTimeFormat format) override {
    if (type_ != MediaType::CdAudio) return MediaDevice::SetTimeFormat(format);
    media_.Record("timeformat " + std::to_string(serial_) + (format == MediaTimeFormat::Tmsf ? " TMSF" : " other"));
    format_ = format;
    return MEDIAERR_NONE;
  }
  std::uint32_t TrackLength(int track, std::uint32_t* msf) override {
    if (type_ != MediaType::CdAudio) return MEDIAERR_UNSUPPORTED_FUNCTION;
    std::lock_guard lock(media_.mutex_);
    // Scripted lengths are looked up before the range and missing-track test, so a track that was
    // given a length answers with it.
    const auto it = media_.trackLengths_.find(track);
    if (it != media_.trackLengths_.end()) {
      *msf = it->second;
      return MEDIAERR_NONE;
    }
    if (track < 1 || track > 99 || media_.missingTracks_.count(track) != 0) return MEDIAERR_OUTOFRANGE;
    *msf = PackMsf(3, 0, 0);
    return MEDIAERR_NONE;
  }
  // The handle is a made-up number, 0x1000 plus the serial: device 2 answers 0x1002, and no two
  // devices share one.
  std::uint32_t MovieWindow(std::uintptr_t* handle) override {
    if (type_ != MediaType::Movie) return MEDIAERR_UNSUPPORTED_FUNCTION;
    *handle = static_cast<std::uintptr_t>(0x1000 + serial_);
    return MEDIAERR_NONE;
  }
  std::uint32_t PlaceMovieWindow(int x, int y, int width, int height) override {
    if (type_ != MediaType::Movie) return MEDIAERR_UNSUPPORTED_FUNCTION;
    media_.Record("place " + std::to_string(serial_) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                  std::to_string(width) + "x" + std::to_string(height));
    return MEDIAERR_NONE;
  }

  // Mutex of the media held.
  EndHandler TakeEnd() {
    // Clearing both members makes a play end at most once. A play without a handler comes back
    // null as well, so Complete does not count it.
    if (!playing_) return nullptr;
    playing_ = false;
    return std::exchange(ended_, nullptr);
  }

 private:
  NullMedia& media_;
  int serial_;
  MediaType type_;
  std::unique_ptr<MediaDevice> movie_;  // a movie shown in a window surface
  // Reads type_, which is declared above and therefore initialised first.
  MediaTimeFormat format_ = type_ == MediaType::CdAudio ? MediaTimeFormat::Msf : MediaTimeFormat::Milliseconds;
  bool playing_ = false;
  EndHandler ended_;
};

class NullMedia::Driver final : public MediaDriver {
 public:
  explicit Driver(NullMedia& media) : media_(media) {}

  std::uint32_t Open(const MediaOpenParams& params, std::unique_ptr<MediaDevice>* device) override {
    int serial;
    {
      std::lock_guard lock(media_.mutex_);
      if (params.type == MediaType::CdAudio && !media_.cdPresent_) return MEDIAERR_DEVICE_NOT_READY;
      if (media_.failing_.count(params.element) != 0) return MEDIAERR_FILE_NOT_FOUND;
    }
    // A movie for a window is played for real; without one the device only records.
    std::unique_ptr<MediaDevice> movie;
    if (params.type == MediaType::Movie && params.parent != nullptr && params.surface != nullptr) {
      const std::uint32_t error =
          OpenMovieDevice(CreateSurfaceMoviePlayer(params.parent->queue(), *params.surface), params.element, &movie);
      if (error != MEDIAERR_NONE) return error;
    }
    {
      std::lock_guard lock(media_.mutex_);
      serial = ++media_.lastSerial_;
    }
    media_.Record("open " + std::to_string(serial) + " " + TypeName(params.type) +
                  (params.element.empty() ? "" : " " + params.element));
    auto created = std::make_unique<Device>(media_, serial, params.type, std::move(movie));
    {
      std::lock_guard lock(media_.mutex_);
      media_.devices_[serial] = created.get();
    }
    *device = std::move(created);
    return MEDIAERR_NONE;
  }
  std::vector<std::string> DeviceNames() const override { return {"waveaudio", "sequencer", "cdaudio", "avivideo"}; }
  bool Volume(std::uint16_t* value) const override {
    std::lock_guard lock(media_.mutex_);
    if (!media_.volumeControl_) return false;
    *value = media_.volume_;
    return true;
  }
  bool SetVolume(std::uint16_t value) override {
    std::lock_guard lock(media_.mutex_);
    if (!media_.volumeControl_) return false;
    media_.volume_ = value;
    media_.volumeWrites_.push_back({media_.clock_.NowMicros(), value});
    return true;
  }
  void SetGain(int percent) override {
    std::lock_guard lock(media_.mutex_);
    media_.gain_ = percent;
  }

 private:
  NullMedia& media_;
};

std::unique_ptr<MediaDriver> NullMedia::CreateDriver() { return std::make_unique<Driver>(*this); }

// Callers must not hold mutex_, since std::mutex is not recursive.
void NullMedia::Record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

void NullMedia::FailOpen(const std::string& element) {
  std::lock_guard lock(mutex_);
  failing_.insert(element);
}

// Tested at open only, so a CD device that is already open goes on working.
void NullMedia::SetCdPresent(bool present) {
  std::lock_guard lock(mutex_);
  cdPresent_ = present;
}

void NullMedia::SetTrackLength(int track, std::uint32_t msf) {
  std::lock_guard lock(mutex_);
  trackLengths_[track] = msf;
}

void NullMedia::RemoveTrack(int track) {
  std::lock_guard lock(mutex_);
  missingTracks_.insert(track);
}

void NullMedia::SetVolumeControl(bool present) {
  std::lock_guard lock(mutex_);
  volumeControl_ = present;
}

// Handlers are collected under the lock and run after its release, since a handler may play or
// stop a device and so take the mutex again. With devices 1 and 3 playing with handlers and 2
// stopped, Complete(0) runs two handlers in serial order and returns 2, while Complete(2) returns
// 0.
int NullMedia::Complete(int serial) {
  std::vector<MediaDevice::EndHandler> ends;
  {
    std::lock_guard lock(mutex_);
    for (auto& [s, device] : devices_)
      if (serial == 0 || s == serial)
        if (auto end = device->TakeEnd()) ends.push_back(std::move(end));
  }
  for (auto& end : ends) end();
  return static_cast<int>(ends.size());
}

std::vector<std::string> NullMedia::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void NullMedia::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::vector<NullMedia::VolumeWrite> NullMedia::volumeWrites() const {
  std::lock_guard lock(mutex_);
  return volumeWrites_;
}

std::uint16_t NullMedia::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

int NullMedia::gain() const {
  std::lock_guard lock(mutex_);
  return gain_;
}

int NullMedia::openDevices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(devices_.size());
}

}  // namespace platform
