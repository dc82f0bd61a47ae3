// A backend whose clock is the real one, for the measurements of schedules and timers.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/messagequeue.h"
#include "platform/movie/movieplayback.h"
#include "platform/null/nullmedia.h"
#include "platform/null/nullwindowsurface.h"

namespace bench {

// Supplies a platform::Backend whose queue and media driver are built on one real clock, while the
// window surface is a null one and message boxes go to a recording object. Code under measurement
// gets references to the shared clock, queue and boxes, but owns the surfaces, media devices and
// movie players it asks for. Display mode changes are refused.
class RealTimeBackend final : public platform::Backend {
 public:
  platform::Clock& clock() override { return clock_; }
  platform::MessageQueue& queue() override { return queue_; }
  platform::MessageBoxes& boxes() override { return boxes_; }
  bool ChangeDisplayMode(std::uint32_t) override { return false; }
  void BringToFront() override {}
  std::unique_ptr<platform::WindowSurface> CreateWindowSurface() override { return std::make_unique<platform::NullWindowSurface>(); }
  std::unique_ptr<platform::MediaDevices> CreateMediaDevices(const platform::MediaSettings&) override {
    return std::make_unique<platform::MediaDevices>(media_.CreateDriver());
  }
  std::unique_ptr<platform::MoviePlayer> CreateMoviePlayer(platform::WindowSurface& surface) override {
    return platform::CreateSurfaceMoviePlayer(queue_, surface);
  }

 private:
  // Must stay declared ahead of queue_ and media_: members are initialised in declaration order,
  // and both of those take the clock in their initialisers.
  platform::RealClock clock_;
  platform::MessageQueue queue_{clock_};
  platform::RecordingMessageBoxes boxes_;
  platform::NullMedia media_{clock_};
};

}  // namespace bench
