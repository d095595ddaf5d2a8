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
  thread->join_for(2s);
  EXPECT_EQ(seen, "divadi-a-very-l");
}

// A body still running when its wait is over, alone or in a group, ends
// the process at once with its name on the error output: the wait is
// bounded, and nothing runs on beside the static destructors.
TEST(OwnedThreadDeathTest, StuckThreadEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto never = [] {
    std::promise<void> forever;
    forever.get_future().wait();
  };
  EXPECT_EXIT(
      {
        auto thread = OwnedThread::start("divadi-stuck", never);
        thread->join_for(50ms);
      },
      ::testing::ExitedWithCode(stuck_thread_status), "thread divadi-stuck did not end within 50 ms");
  EXPECT_EXIT(
      {
        ThreadGroup group;
        (void)group.start("divadi-quick", [] {});
        (void)group.start("divadi-stuck2", never);
        group.join_for(100ms);
      },
      ::testing::ExitedWithCode(stuck_thread_status), "thread divadi-stuck2 did not end");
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
  join_released_threads();
}

// A group counts the bodies still running, joins the ended ones as it goes
// and the rest within one bounded wait.
TEST(ThreadGroup, CountsAndJoinsWithinOneWait) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  ThreadGroup group;
  ASSERT_TRUE(group.start("divadi-quick", [] {}));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(group.start("divadi-slow", [release] {
      while (!release->load()) std::this_thread::sleep_for(1ms);
    }));
  EXPECT_TRUE(test::eventually([&] { return group.running() == 3; }));
  release->store(true);
  group.join_for(10s);
  EXPECT_EQ(group.running(), 0u);
}

}  // namespace
}  // namespace platform
