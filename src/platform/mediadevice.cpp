// The media device table: identifiers, the one-notification rule and the error texts.
#include "platform/mediadevice.h"

#include <utility>

#include "platform/cp932.h"
#include "platform/messagequeue.h"
#include "platform/window.h"

namespace platform {

// Gives default answers for optional device commands and keeps the table that numbers open devices
// and passes calls on to them. A play with a window leaves a mark in its entry; whichever of
// Ended, Stop, Close or a new Play comes first takes that mark through TakeOwed under the mutex,
// and Deliver posts it once the lock is released. Taking clears the mark, so a later caller finds
// nothing to post. Devices are called without the lock, because an end handler may run during the
// call and needs it.
std::uint32_t MediaDevice::SetTimeFormat(MediaTimeFormat format) {
  return format == MediaTimeFormat::Milliseconds ? MEDIAERR_NONE : MEDIAERR_UNSUPPORTED_FUNCTION;
}
// These refusals leave the output pointers unwritten.
std::uint32_t MediaDevice::TrackLength(int, std::uint32_t*) { return MEDIAERR_UNSUPPORTED_FUNCTION; }
std::uint32_t MediaDevice::MovieWindow(std::uintptr_t*) { return MEDIAERR_UNSUPPORTED_FUNCTION; }
std::uint32_t MediaDevice::PlaceMovieWindow(int, int, int, int) { return MEDIAERR_UNSUPPORTED_FUNCTION; }

MediaDevices::MediaDevices(std::unique_ptr<MediaDriver> driver) : driver_(std::move(driver)) {}

MediaDevices::~MediaDevices() {
  while (true) {
    std::uint16_t id;
    {
      // The lock covers only the lookup, since Close locks the same non-recursive mutex. Close
      // erases the entry, which ends the loop, and may still post to a window, so windows with a
      // pending notice must outlive this table.
      std::lock_guard lock(mutex_);
      if (devices_.empty()) break;
      id = devices_.begin()->first;
    }
    Close(id);
  }
}

std::uint32_t MediaDevices::Open(const MediaOpenParams& params, std::uint16_t* id) {
  std::unique_ptr<MediaDevice> device;
  // Opening may wait, so it happens before the lock is taken. On failure *id stays untouched.
  if (const std::uint32_t error = driver_->Open(params, &device)) return error;
  if (!device) return MEDIAERR_CANNOT_LOAD_DRIVER;
  std::lock_guard lock(mutex_);
  // Identifiers are 16-bit and never 0; skip any still in use after a wrap.
  do {
    // 65535 wraps to 0, which the condition skips, so the next candidate is 1.
    lastId_ = static_cast<std::uint16_t>(lastId_ + 1);
  } while (lastId_ == 0 || devices_.count(lastId_) != 0);
  devices_[lastId_].device = std::move(device);
  *id = lastId_;
  return MEDIAERR_NONE;
}

MediaDevices::Owed MediaDevices::TakeOwed(std::uint16_t id, Entry& entry, WPARAM code) {
  Owed owed;
  // Without a pending play the result keeps its null window, which Deliver ignores.
  if (entry.pendingPlay != 0 && entry.notify != nullptr) owed = {entry.notify, code, id};
  entry.pendingPlay = 0;
  entry.notify = nullptr;
  return owed;
}

void MediaDevices::Deliver(const Owed& owed) {
  if (owed.window != nullptr)
    owed.window->queue().Post(owed.window, MM_MCINOTIFY, owed.code, static_cast<LPARAM>(owed.id));
}

MediaDevice* MediaDevices::Find(std::uint16_t id) {
  std::lock_guard lock(mutex_);
  const auto it = devices_.find(id);
  // The pointer is used after the lock is gone and stays valid only until the device is closed.
  return it == devices_.end() ? nullptr : it->second.device.get();
}

std::uint32_t MediaDevices::Close(std::uint16_t id) {
  std::unique_ptr<MediaDevice> device;
  Owed owed;
  {
    std::lock_guard lock(mutex_);
    const auto it = devices_.find(id);
    if (it == devices_.end()) return MEDIAERR_INVALID_DEVICE_ID;
    owed = TakeOwed(id, it->second, MEDIA_NOTIFY_ABORTED);
    // Moved out so that the destructor runs without the lock. An end handler arriving meanwhile
    // finds no entry and returns.
    device = std::move(it->second.device);
    devices_.erase(it);
  }
  device.reset();
  Deliver(owed);
  return MEDIAERR_NONE;
}

std::uint32_t MediaDevices::Stop(std::uint16_t id) {
  MediaDevice* device = Find(id);
  if (device == nullptr) return MEDIAERR_INVALID_DEVICE_ID;
  Owed owed;
  {
    std::lock_guard lock(mutex_);
    // Taken before the device stops, so an end handler fired by stopping cannot post a second
    // notice. The aborted notice goes out even if Stop reports an error.
    owed = TakeOwed(id, devices_[id], MEDIA_NOTIFY_ABORTED);
  }
  const std::uint32_t error = device->Stop();
  Deliver(owed);
  return error;
}

std::uint32_t MediaDevices::Play(std::uint16_t id, std::uint32_t from, std::optional<std::uint32_t> to, Window* notify) {
  MediaDevice* device = Find(id);
  if (device == nullptr) return MEDIAERR_INVALID_DEVICE_ID;
  Owed superseded;
  std::uint64_t play;
  {
    std::lock_guard lock(mutex_);
    superseded = TakeOwed(id, devices_[id], MEDIA_NOTIFY_SUPERSEDED);
    // Numbers run across all devices and start at 1, so none equals the 0 that means nothing is
    // owed.
    play = ++lastPlay_;
  }
  // Posted before the new play starts, so it is queued ahead of any notice from that play.
  Deliver(superseded);
  // Marked before the play starts: a short piece may end before Play returns.
  if (notify != nullptr) {
    std::lock_guard lock(mutex_);
    Entry& entry = devices_[id];
    entry.pendingPlay = play;
    entry.notify = notify;
  }
  // The handler carries its own play number: if play 7 reports late while play 8 is pending, Ended
  // sees 7 against 8 and drops it.
  const std::uint32_t error = device->Play(from, to, [this, id, play] { Ended(id, play); });
  if (error != MEDIAERR_NONE) {
    std::lock_guard lock(mutex_);
    Entry& entry = devices_[id];
    // A failed play posts nothing; the caller has the error code instead. The comparison leaves
    // the entry alone if the mark is no longer this play's.
    if (entry.pendingPlay == play) TakeOwed(id, entry, 0);
  }
  return error;
}

void MediaDevices::Ended(std::uint16_t id, std::uint64_t play) {
  Owed owed;
  {
    std::lock_guard lock(mutex_);
    const auto it = devices_.find(id);
    // Covers a device closed in the meantime and a play already stopped, replaced or started
    // without a window.
    if (it == devices_.end() || it->second.pendingPlay != play) return;
    owed = TakeOwed(id, it->second, MEDIA_NOTIFY_SUCCESSFUL);
  }
  Deliver(owed);
}

std::uint32_t MediaDevices::SetTimeFormat(std::uint16_t id, MediaTimeFormat format) {
  // This and the calls below share one pattern: Find locks only for the lookup, and an unknown id
  // gives an error without reaching a device.
  MediaDevice* device = Find(id);
  return device == nullptr ? MEDIAERR_INVALID_DEVICE_ID : device->SetTimeFormat(format);
}

std::uint32_t MediaDevices::Mode(std::uint16_t id, std::uint32_t* mode) {
  MediaDevice* device = Find(id);
  return device == nullptr ? MEDIAERR_INVALID_DEVICE_ID : device->Mode(mode);
}

std::uint32_t MediaDevices::TrackLength(std::uint16_t id, int track, std::uint32_t* msf) {
  MediaDevice* device = Find(id);
  return device == nullptr ? MEDIAERR_INVALID_DEVICE_ID : device->TrackLength(track, msf);
}

std::uint32_t MediaDevices::MovieWindow(std::uint16_t id, std::uintptr_t* handle) {
  MediaDevice* device = Find(id);
  return device == nullptr ? MEDIAERR_INVALID_DEVICE_ID : device->MovieWindow(handle);
}

std::uint32_t MediaDevices::PlaceMovieWindow(std::uint16_t id, int x, int y, int width, int height) {
  MediaDevice* device = Find(id);
  return device == nullptr ? MEDIAERR_INVALID_DEVICE_ID : device->PlaceMovieWindow(x, y, width, height);
}

std::uint32_t MediaDevices::DeviceCount(std::uint32_t* count) const {
  *count = static_cast<std::uint32_t>(driver_->DeviceNames().size());
  return MEDIAERR_NONE;
}

std::uint32_t MediaDevices::DeviceName(std::uint32_t number, std::string* name) const {
  const std::vector<std::string> names = driver_->DeviceNames();
  // Number 1 is names[0]; refusing 0 here keeps the subtraction below from wrapping.
  if (number < 1 || number > names.size()) return MEDIAERR_OUTOFRANGE;
  *name = names[number - 1];
  return MEDIAERR_NONE;
}

std::string MediaDevices::ErrorText(std::uint32_t code) {
  const char* text;
  switch (code) {
    case MEDIAERR_NONE: text = "エラーはありません。"; break;
    case MEDIAERR_INVALID_DEVICE_ID: text = "無効なデバイス ID が使われました。"; break;
    case MEDIAERR_HARDWARE: text = "メディア デバイスのハードウェア エラーです。"; break;
    case MEDIAERR_INVALID_DEVICE_NAME: text = "指定されたデバイスは開かれていないか、認識されません。"; break;
    case MEDIAERR_CANNOT_LOAD_DRIVER: text = "デバイス ドライバを読み込めません。"; break;
    case MEDIAERR_UNSUPPORTED_FUNCTION: text = "このデバイスはこのコマンドに対応していません。"; break;
    case MEDIAERR_FILE_NOT_FOUND: text = "指定されたファイルが見つかりません。"; break;
    case MEDIAERR_DEVICE_NOT_READY: text = "デバイスの準備ができていません。"; break;
    case MEDIAERR_OUTOFRANGE: text = "指定された値が範囲外です。"; break;
    case MEDIAERR_INVALID_FILE: text = "ファイルの形式が正しくないか、壊れています。"; break;
    case MEDIAERR_NO_SOUNDFONT: text = "MIDI の再生に使う音色ファイル (SoundFont) が見つかりません。"; break;
    // Any code not listed, such as 300, gets this general text.
    default: text = "不明なメディア エラーです。"; break;
  }
  // The literals are UTF-8 and are converted on return; "?" stands in if conversion fails.
  return cp932::FromUtf8(text).value_or("?");
}

}  // namespace platform
