// The single-copy rule: a second holder of the same key is told it is second and knocks.
#include "platform/singleinstance.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(SingleInstance, SecondCopyKnocksOnTheFirst) {
  std::atomic<int> knocks{0};
  const std::string key = "test|" + std::to_string(::getpid());
  platform::SingleInstance first(key, [&] { ++knocks; });
  ASSERT_TRUE(first.IsFirst());
  {
    platform::SingleInstance second(key, [] {});
    EXPECT_FALSE(second.IsFirst());
  }
  platform::SingleInstance other(key + "-other", [] {});
  EXPECT_TRUE(other.IsFirst());
  for (int i = 0; i < 2000 && knocks == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(knocks, 1);
}

}  // namespace
