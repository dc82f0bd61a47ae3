// The engine's music volume as the sound manager reads, sets and restores it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mediadevice.h"

// Reaches the volume of the media driver: the engine's own output, never the system's master
// volume, so a fade can never leave the user's system volume changed. Any failure makes the
// object unusable for the rest of the run; volume changes are then skipped.
class CMixerVolume {
 public:
  explicit CMixerVolume(platform::MediaDriver& driver);
  virtual ~CMixerVolume() = default;
  CMixerVolume(const CMixerVolume&) = delete;
  CMixerVolume& operator=(const CMixerVolume&) = delete;

  // 0..65535, or 0 when unusable or the read fails. Any thread.
  std::uint32_t GetVolume();
  // 1 when set, 0 otherwise. Any thread.
  int SetVolume(std::uint32_t value);
  bool usable() const { return usable_.load(); }
  std::uint32_t lastResult() const { return lastResult_.load(); }

 private:
  platform::MediaDriver& driver_;
  std::atomic<std::uint32_t> lastResult_{0};
  std::atomic<bool> usable_{false};
};
