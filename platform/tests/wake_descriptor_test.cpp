#include "platform/threads/wake_descriptor.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Woken = WakeDescriptor::Woken;

// A wake that came before the wait ends it at once, and is taken by it, so
// the next wait sleeps again; wakes that pile up count as one.
TEST(WakeDescriptor, AWakeIsTakenOnce) {
  WakeDescriptor wakes;
  ASSERT_EQ(wakes.wait(-1, 0ms), Woken::limit);
  wakes.wake();
  wakes.wake();
  EXPECT_EQ(wakes.wait(-1, 10s), Woken::wake);
  EXPECT_EQ(wakes.wait(-1, 0ms), Woken::limit);

  std::thread waker([&] { wakes.wake(); });
  EXPECT_EQ(wakes.wait(-1, 10s), Woken::wake);
  waker.join();
}

// A readable descriptor ends the wait too, for as long as it stays
// readable; a wake beside it is told first.
TEST(WakeDescriptor, AReadableDescriptorEndsTheWait) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  WakeDescriptor wakes;
  EXPECT_EQ(wakes.wait(pair[0], 0ms), Woken::limit);
  ASSERT_EQ(::write(pair[1], "x", 1), 1);
  EXPECT_EQ(wakes.wait(pair[0], 10s), Woken::readable);
  EXPECT_EQ(wakes.wait(pair[0], 10s), Woken::readable);
  wakes.wake();
  EXPECT_EQ(wakes.wait(pair[0], 10s), Woken::wake);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace platform
