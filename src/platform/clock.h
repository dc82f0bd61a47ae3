// The program's clock: real monotonic time for players, virtual time for tests and --headless.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;

  // Microseconds since the clock was made; never goes back.
  virtual std::int64_t NowMicros() const = 0;
  // Blocks the caller until NowMicros() >= t. A virtual clock jumps there at once.
  virtual void SleepUntilMicros(std::int64_t t) = 0;
  virtual bool IsVirtual() const = 0;
  // Calendar time, seconds since 1970-01-01 00:00:00 UTC (save times).
  virtual std::int64_t UnixSeconds() const = 0;

  // Milliseconds, as the engine's timing code counts them.
  std::uint32_t TimeGetTime() const { return static_cast<std::uint32_t>(NowMicros() / 1000); }
  void SleepMs(std::uint32_t ms) { SleepUntilMicros(NowMicros() + std::int64_t{ms} * 1000); }
};

// steady_clock; sleeps coarsely, then spins the last stretch so frame pacing stays on time.
class RealClock final : public Clock {
 public:
  RealClock();
  std::int64_t NowMicros() const override;
  void SleepUntilMicros(std::int64_t t) override;
  bool IsVirtual() const override { return false; }
  std::int64_t UnixSeconds() const override;

 private:
  std::int64_t origin_;
};

// Time moves only when somebody waits, so timing-dependent code is exact and instant in tests.
class VirtualClock final : public Clock {
 public:
  std::int64_t NowMicros() const override { return now_.load(std::memory_order_acquire); }
  void SleepUntilMicros(std::int64_t t) override;
  bool IsVirtual() const override { return true; }
  // A fixed calendar start (2000-01-01 00:00:00 UTC unless set) plus the virtual time.
  std::int64_t UnixSeconds() const override { return unixStart_ + NowMicros() / 1000000; }
  void SetUnixStart(std::int64_t seconds) { unixStart_ = seconds; }
  void AdvanceMicros(std::int64_t d) { SleepUntilMicros(NowMicros() + d); }

 private:
  std::atomic<std::int64_t> now_{0};
  std::int64_t unixStart_ = 946684800;
};

}  // namespace platform
