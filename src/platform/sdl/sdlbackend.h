// The player's backend on SDL2: real clock, SDL events feeding the queue, real message boxes.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace platform {

class SdlBackend final : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  Clock& clock() override;
  MessageQueue& queue() override;
  MessageBoxes& boxes() override;
  bool ChangeDisplayMode(std::uint32_t modeWord) override;
  void BringToFront() override;
  std::unique_ptr<WindowSurface> CreateWindowSurface() override;
  std::unique_ptr<TextWindow> CreateTextWindow(std::string_view sjisTitle, int x, int y, int width, int height) override;
  std::unique_ptr<MediaDevices> CreateMediaDevices(const MediaSettings& settings) override;
  std::unique_ptr<MoviePlayer> CreateMoviePlayer(WindowSurface& surface) override;
  std::string LibraryVersions() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
