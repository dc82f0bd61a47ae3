// The engine's music volume: read, set, disabled after a failure.
#include "sound/mixervolume.h"

#include <algorithm>

CMixerVolume::CMixerVolume(platform::MediaDriver& driver) : driver_(driver) {
  std::uint16_t value;
  const bool ok = driver_.Volume(&value);
  lastResult_ = ok ? platform::MEDIAERR_NONE : platform::MEDIAERR_UNSUPPORTED_FUNCTION;
  usable_ = ok;
}

std::uint32_t CMixerVolume::GetVolume() {
  if (!usable_.exchange(false)) return 0;
  std::uint16_t value;
  if (!driver_.Volume(&value)) {
    lastResult_ = platform::MEDIAERR_HARDWARE;
    return 0;
  }
  lastResult_ = platform::MEDIAERR_NONE;
  usable_ = true;
  return value;
}

int CMixerVolume::SetVolume(std::uint32_t value) {
  if (!usable_) return 0;
  // A failed read leaves the object unusable, as a failed write does.
  GetVolume();
  if (!usable_.exchange(false)) return 0;
  if (!driver_.SetVolume(static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF)))) {
    lastResult_ = platform::MEDIAERR_HARDWARE;
    return 0;
  }
  lastResult_ = platform::MEDIAERR_NONE;
  usable_ = true;
  return 1;
}
