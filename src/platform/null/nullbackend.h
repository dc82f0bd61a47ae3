// The headless backend: virtual time, recorded message boxes, no screen of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/null/nullmedia.h"

namespace platform {

class NullBackend final : public Backend {
 public:
  NullBackend();
  Clock& clock() override { return clock_; }
  MessageQueue& queue() override { return queue_; }
  MessageBoxes& boxes() override { return boxes_; }
  bool ChangeDisplayMode(std::uint32_t modeWord) override;
  void BringToFront() override { ++frontRequests_; }
  std::unique_ptr<WindowSurface> CreateWindowSurface() override;
  std::unique_ptr<TextWindow> CreateTextWindow(std::string_view sjisTitle, int x, int y, int width, int height) override;
  std::unique_ptr<MediaDevices> CreateMediaDevices(const MediaSettings&) override {
    return std::make_unique<MediaDevices>(media_.CreateDriver());
  }
  // Every picture is decoded and written into the surface at its time on the virtual clock.
  std::unique_ptr<MoviePlayer> CreateMoviePlayer(WindowSurface& surface) override;

  VirtualClock& virtualClock() { return clock_; }
  RecordingMessageBoxes& recordedBoxes() { return boxes_; }
  const std::vector<std::uint32_t>& displayModeRequests() const { return displayModes_; }
  int frontRequests() const { return frontRequests_; }
  NullMedia& media() { return media_; }

 private:
  VirtualClock clock_;
  MessageQueue queue_{clock_};
  RecordingMessageBoxes boxes_;
  NullMedia media_{clock_};
  std::vector<std::uint32_t> displayModes_;
  std::atomic<int> frontRequests_{0};
};

}  // namespace platform
