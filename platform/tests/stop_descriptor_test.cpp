#include "platform/threads/stop_descriptor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

// A wait ends at its limit while nothing raised the stop, at the raise of
// another thread however long it may wait, and at once after the raise.
TEST(StopDescriptor, WaitEndsAtTheRaiseOrAtItsLimit) {
  StopDescriptor stop;
  EXPECT_FALSE(stop.wait(1ms));
  std::thread raiser([&] { stop.raise(); });
  EXPECT_TRUE(stop.wait(StopDescriptor::no_limit));
  raiser.join();
  EXPECT_TRUE(stop.wait(0ms));
  EXPECT_FALSE(stop.wait_readable(-1, StopDescriptor::no_limit)) << "a raised stop ends a socket wait too";
}

}  // namespace
}  // namespace platform
