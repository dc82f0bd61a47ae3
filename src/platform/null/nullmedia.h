// Headless media devices: every call is recorded, plays complete when a test says so.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/mediadevice.h"

namespace platform {

// The state behind the null backend's devices; the backend keeps it, so a test can script it
// and read what happened while the engine owns the devices.
class NullMedia {
 public:
  explicit NullMedia(Clock& clock) : clock_(clock) {}

  // A driver over this state for MediaDevices.
  std::unique_ptr<MediaDriver> CreateDriver();

  // ---- script ----
  // Elements (as the engine passes them) whose open fails with "file not found".
  void FailOpen(const std::string& element);
  // Whether a CD device opens at all.
  void SetCdPresent(bool present);
  // A CD track's length as PackMsf; tracks 1..99 default to 3:00.00, others do not exist.
  void SetTrackLength(int track, std::uint32_t msf);
  // The CD has no such track.
  void RemoveTrack(int track);
  void SetVolumeControl(bool present);
  // Ends the running play of device `serial` (0: every device) as if it had reached its end.
  // Returns how many plays ended.
  int Complete(int serial = 0);

  // ---- record ----
  // "open 1 WAVE \snd\a.wav", "open 2 CD", "play 1 from=0 to=-", "stop 1", "close 1", "timeformat 1 TMSF";
  // devices are numbered in the order they were opened, from 1.
  std::vector<std::string> calls() const;
  void ClearCalls();
  struct VolumeWrite {
    std::int64_t micros;
    std::uint16_t value;
  };
  std::vector<VolumeWrite> volumeWrites() const;
  std::uint16_t volume() const;
  int gain() const;  // the player's gain in percent, as last set
  int openDevices() const;

 private:
  class Driver;
  class Device;

  void Record(std::string call);

  Clock& clock_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::set<std::string> failing_;
  bool cdPresent_ = true;
  std::map<int, std::uint32_t> trackLengths_;
  std::set<int> missingTracks_;
  bool volumeControl_ = true;
  std::uint16_t volume_ = 0xFFFF;
  int gain_ = 100;
  std::vector<VolumeWrite> volumeWrites_;
  int lastSerial_ = 0;
  std::map<int, Device*> devices_;
};

}  // namespace platform
