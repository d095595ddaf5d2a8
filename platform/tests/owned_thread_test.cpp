#include "platform/threads/owned_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/tests/waiting.hpp"
#include "platform/threads/thread_group.hpp"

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

// An owner whose last reference the body's own captures hold is released on
// the thread itself, after the body returned: it lets the thread go instead
// of joining itself (which would end the program).
TEST(OwnedThread, ReleasedOnItsOwnThread) {
  struct Owner {
    std::optional<OwnedThread> thread;
    std::promise<void> gone;
    ~Owner() {
      thread.reset();
      gone.set_value();
    }
  };
  auto owner = std::make_shared<Owner>();
  auto gone = owner->gone.get_future();
  std::promise<void> placed;
  auto thread = OwnedThread::start("divadi-self", [owner, placed = placed.get_future().share()] { placed.wait(); });
  ASSERT_TRUE(thread);
  owner->thread.emplace(std::move(*thread));
  owner.reset();
  placed.set_value();
  EXPECT_EQ(gone.wait_for(10s), std::future_status::ready);
}

// A group counts the bodies still running, joins the ended ones as it goes
// and waits for the rest within one bounded wait.
TEST(ThreadGroup, CountsAndJoinsWithinOneWait) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  ThreadGroup group;
  ASSERT_TRUE(group.start("divadi-quick", [] {}));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(group.start("divadi-slow", [release] {
      while (!release->load()) std::this_thread::sleep_for(1ms);
    }));
  EXPECT_TRUE(test::eventually([&] { return group.running() == 3; }));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(group.join_for(100ms));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  EXPECT_EQ(group.running(), 0u);
  release->store(true);

  ASSERT_TRUE(group.start("divadi-quick", [] {}));
  EXPECT_TRUE(group.join_for(10s));
}

}  // namespace
}  // namespace platform
