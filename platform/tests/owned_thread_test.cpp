#include "platform/threads/owned_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>

namespace platform {
namespace {

using namespace std::chrono_literals;

// The body runs under its name, cut to Linux's 15 bytes, and a body that
// ends is joined at once.
TEST(OwnedThread, NamedAndJoined) {
  std::string seen;
  auto thread = OwnedThread::start("divadi-a-very-long-name", [&] {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen = name;
  });
  ASSERT_TRUE(thread);
  EXPECT_TRUE(thread->join_for(2s));
  EXPECT_EQ(seen, "divadi-a-very-l");
}

// A body that does not end in time is left to itself: the wait is bounded.
TEST(OwnedThread, BoundedWait) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto thread = OwnedThread::start("divadi-slow", [release] {
    while (!release->load()) std::this_thread::sleep_for(1ms);
  });
  ASSERT_TRUE(thread);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(thread->join_for(50ms));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  release->store(true);
}

}  // namespace
}  // namespace platform
