// Media devices for music and movies: open, play with one completion notice, stop, close, status.
//
// The engine sees a table of numbered devices (MediaDevices) with the rules the sound manager
// was written against: opens, stops and closes wait; a play returns at once and later posts
// exactly one MM_MCINOTIFY (wParam: notify code, lParam: device id) to the window it names.
// A backend supplies the devices themselves through a MediaDriver.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace platform {

class Window;
class WindowSurface;

// What a device is opened as; the numbers are the engine's device types.
enum class MediaType : int { Wave = 1, CdAudio = 2, Midi = 3, Movie = 4 };

// How positions of Play are read: files count milliseconds, a CD counts MSF from the start of
// the disc until it is switched to TMSF (track-relative).
enum class MediaTimeFormat { Milliseconds, Msf, Tmsf };

// Device modes as a status query reports them.
inline constexpr std::uint32_t MEDIA_MODE_NOT_READY = 524;
inline constexpr std::uint32_t MEDIA_MODE_STOP = 525;
inline constexpr std::uint32_t MEDIA_MODE_PLAY = 526;
inline constexpr std::uint32_t MEDIA_MODE_RECORD = 527;
inline constexpr std::uint32_t MEDIA_MODE_SEEK = 528;
inline constexpr std::uint32_t MEDIA_MODE_PAUSE = 529;
inline constexpr std::uint32_t MEDIA_MODE_OPEN = 530;

// Notify codes in wParam of MM_MCINOTIFY.
inline constexpr WPARAM MEDIA_NOTIFY_SUCCESSFUL = 1;  // the play reached its end
inline constexpr WPARAM MEDIA_NOTIFY_SUPERSEDED = 2;  // another play of the device replaced it
inline constexpr WPARAM MEDIA_NOTIFY_ABORTED = 4;     // stopped or closed
inline constexpr WPARAM MEDIA_NOTIFY_FAILURE = 8;

// Error codes of every operation; 0 is success.
inline constexpr std::uint32_t MEDIAERR_NONE = 0;
inline constexpr std::uint32_t MEDIAERR_INVALID_DEVICE_ID = 257;
inline constexpr std::uint32_t MEDIAERR_HARDWARE = 262;
inline constexpr std::uint32_t MEDIAERR_INVALID_DEVICE_NAME = 263;
inline constexpr std::uint32_t MEDIAERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr std::uint32_t MEDIAERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr std::uint32_t MEDIAERR_FILE_NOT_FOUND = 275;
inline constexpr std::uint32_t MEDIAERR_DEVICE_NOT_READY = 276;
inline constexpr std::uint32_t MEDIAERR_OUTOFRANGE = 282;
inline constexpr std::uint32_t MEDIAERR_INVALID_FILE = 296;
inline constexpr std::uint32_t MEDIAERR_NO_SOUNDFONT = 0x1001;  // MIDI needs a sound font and none was found

// A CD position packed as track | minutes << 8 | seconds << 16 | frames << 24.
constexpr std::uint32_t PackTmsf(unsigned track, unsigned minutes, unsigned seconds, unsigned frames) {
  return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16 | (frames & 0xFF) << 24;
}
// A position on an audio CD, as PackTmsf packs it.
struct TmsfPosition {
  std::uint16_t track = 0;
  std::uint16_t minutes = 0;
  std::uint16_t seconds = 0;
  std::uint16_t frames = 0;
};
constexpr std::uint32_t PackTmsf(const TmsfPosition& p) { return PackTmsf(p.track, p.minutes, p.seconds, p.frames); }
// A disc position or length packed as minutes | seconds << 8 | frames << 16.
constexpr std::uint32_t PackMsf(unsigned minutes, unsigned seconds, unsigned frames) {
  return (minutes & 0xFF) | (seconds & 0xFF) << 8 | (frames & 0xFF) << 16;
}
inline constexpr int kCdFramesPerSecond = 75;
// Frames (1/75 s) of an MSF value, and back.
constexpr long MsfToFrames(std::uint32_t msf) {
  return (long{msf & 0xFF} * 60 + ((msf >> 8) & 0xFF)) * kCdFramesPerSecond + ((msf >> 16) & 0xFF);
}
constexpr std::uint32_t FramesToMsf(long frames) {
  return PackMsf(static_cast<unsigned>(frames / (60 * kCdFramesPerSecond)),
                 static_cast<unsigned>(frames / kCdFramesPerSecond % 60),
                 static_cast<unsigned>(frames % kCdFramesPerSecond));
}

// What a driver is told once, when it is made.
struct MediaSettings {
  // Engine path of a General MIDI sound font; empty or missing: an installed one is found.
  std::string soundFont;
};

struct MediaOpenParams {
  MediaType type = MediaType::Wave;
  // An engine path: the file; for a CD the drive, a CUE/BIN image or a folder of track files
  // (empty: the default drive).
  std::string element;
  Window* parent = nullptr;  // movie: the window it is shown in
  WindowSurface* surface = nullptr;  // movie: that window's picture
};

// One open device, as a backend implements it. Called on the UI thread.
class MediaDevice {
 public:
  // Called at most once per play when it reaches its end, from whatever thread the library
  // uses; it may be called late or even after Stop, MediaDevices tells such calls apart.
  using EndHandler = std::function<void()>;

  // Stops any play; no end handler runs once the destructor has returned.
  virtual ~MediaDevice() = default;
  // Starts playing from `from` to `to` (absent: the end) in the device's time format and returns
  // at once.
  virtual std::uint32_t Play(std::uint32_t from, std::optional<std::uint32_t> to, EndHandler ended) = 0;
  virtual std::uint32_t Stop() = 0;
  virtual std::uint32_t Mode(std::uint32_t* mode) = 0;
  virtual std::uint32_t SetTimeFormat(MediaTimeFormat format);
  // CD: the length of a track as PackMsf.
  virtual std::uint32_t TrackLength(int track, std::uint32_t* msf);
  // Movie: its window (non-zero), and placing and showing it topmost in its parent.
  virtual std::uint32_t MovieWindow(std::uintptr_t* handle);
  virtual std::uint32_t PlaceMovieWindow(int x, int y, int width, int height);
};

// A backend's devices: opens them and carries the engine's own music volume.
class MediaDriver {
 public:
  virtual ~MediaDriver() = default;
  virtual std::uint32_t Open(const MediaOpenParams& params, std::unique_ptr<MediaDevice>* device) = 0;
  // The names of the kinds of device the driver provides, for the developer's device list.
  virtual std::vector<std::string> DeviceNames() const = 0;
  // The engine's music volume, 0..65535, applied to all it plays; never the system's volume.
  // Any thread. False when the driver has no volume control.
  virtual bool Volume(std::uint16_t* value) const = 0;
  virtual bool SetVolume(std::uint16_t value) = 0;
  // The player's own gain on top of that volume, in percent 0..100: it scales what is heard and
  // never what Volume reads, so a fade and its restore work on the engine's volume alone.
  virtual void SetGain(int percent) = 0;
};

// The table of open devices with their identifiers and the notification rule.
class MediaDevices {
 public:
  explicit MediaDevices(std::unique_ptr<MediaDriver> driver);
  // Closes every device that is still open.
  ~MediaDevices();
  MediaDevices(const MediaDevices&) = delete;
  MediaDevices& operator=(const MediaDevices&) = delete;

  // Waits until the device is ready; *id receives its identifier (never 0).
  std::uint32_t Open(const MediaOpenParams& params, std::uint16_t* id);
  // A pending notification is posted as aborted, then the device is gone.
  std::uint32_t Close(std::uint16_t id);
  // A pending notification is posted as aborted.
  std::uint32_t Stop(std::uint16_t id);
  // Returns at once. With a `notify` window exactly one MM_MCINOTIFY follows: successful when the
  // play ends, aborted when it is stopped or closed, superseded when the device plays again.
  // A pending notification of the previous play is posted as superseded first.
  std::uint32_t Play(std::uint16_t id, std::uint32_t from, std::optional<std::uint32_t> to, Window* notify);
  std::uint32_t SetTimeFormat(std::uint16_t id, MediaTimeFormat format);
  std::uint32_t Mode(std::uint16_t id, std::uint32_t* mode);
  std::uint32_t TrackLength(std::uint16_t id, int track, std::uint32_t* msf);
  std::uint32_t MovieWindow(std::uint16_t id, std::uintptr_t* handle);
  std::uint32_t PlaceMovieWindow(std::uint16_t id, int x, int y, int width, int height);
  // The system's device list: a count, then names numbered from 1.
  std::uint32_t DeviceCount(std::uint32_t* count) const;
  std::uint32_t DeviceName(std::uint32_t number, std::string* name) const;
  // The Shift-JIS text of an error code.
  static std::string ErrorText(std::uint32_t code);

  MediaDriver& driver() { return *driver_; }

 private:
  struct Entry {
    std::unique_ptr<MediaDevice> device;
    // The play whose notification is still owed, by its number; 0 when none is.
    std::uint64_t pendingPlay = 0;
    Window* notify = nullptr;
  };
  struct Owed {
    Window* window = nullptr;
    WPARAM code = 0;
    std::uint16_t id = 0;
  };

  MediaDevice* Find(std::uint16_t id);
  // Takes the owed notification of a device (mutex held).
  Owed TakeOwed(std::uint16_t id, Entry& entry, WPARAM code);
  static void Deliver(const Owed& owed);
  void Ended(std::uint16_t id, std::uint64_t play);

  std::unique_ptr<MediaDriver> driver_;
  // Guards the notification marks: end handlers run on library threads. Never held while a
  // device is called, since a library may call an end handler under its own lock.
  mutable std::mutex mutex_;
  std::map<std::uint16_t, Entry> devices_;
  std::uint16_t lastId_ = 0;
  std::uint64_t lastPlay_ = 0;
};

}  // namespace platform
