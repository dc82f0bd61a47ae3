// Real and virtual clocks.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
std::int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : origin_(SteadyMicros()) {}

std::int64_t RealClock::NowMicros() const { return SteadyMicros() - origin_; }

std::int64_t RealClock::UnixSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void RealClock::SleepUntilMicros(std::int64_t t) {
  // The kernel may oversleep by a scheduler tick; sleep short of the mark and spin the rest.
  constexpr std::int64_t kSpinMicros = 1500;
  for (;;) {
    const std::int64_t left = t - NowMicros();
    if (left <= 0) return;
    if (left > kSpinMicros) {
      std::this_thread::sleep_for(std::chrono::microseconds(left - kSpinMicros));
    } else {
      std::this_thread::yield();
    }
  }
}

void VirtualClock::SleepUntilMicros(std::int64_t t) {
  std::int64_t now = now_.load(std::memory_order_acquire);
  while (now < t && !now_.compare_exchange_weak(now, t, std::memory_order_acq_rel)) {
  }
}

}  // namespace platform
