#include "platform/threads/worker_threads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/tests/waiting.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// With one thread, jobs handed while it is busy wait for it and run on it
// in the order they were handed.
TEST(WorkerThreads, OneThreadRunsEveryJobInTurn) {
  std::promise<void> release;
  auto held = release.get_future().share();
  std::mutex lock;
  std::vector<int> order;
  std::vector<std::thread::id> ran_on;
  WorkerThreads workers("divadi-test", 1);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(workers.run([&, i, held] {
      if (i == 0) held.wait();
      const std::lock_guard guard(lock);
      order.push_back(i);
      ran_on.push_back(std::this_thread::get_id());
    }));
  }
  EXPECT_EQ(workers.threads(), 1u);
  release.set_value();
  workers.join_for(10s);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(std::count(ran_on.begin(), ran_on.end(), ran_on.front()), 5);
}

// Jobs that wait for one another run side by side on threads of their own,
// up to the most; one more waits for a free thread instead of a new one.
TEST(WorkerThreads, SideBySideUpToTheMost) {
  constexpr std::size_t most = 4;
  std::atomic<std::size_t> running{0};
  std::atomic<bool> extra_ran{false};
  WorkerThreads workers("divadi-test", most);
  for (std::size_t i = 0; i < most; ++i) {
    ASSERT_TRUE(workers.run([&] {
      ++running;
      EXPECT_TRUE(test::eventually([&] { return running == most; })) << "alone";
    }));
  }
  ASSERT_TRUE(workers.run([&] { extra_ran = true; }));
  EXPECT_EQ(workers.threads(), most);
  EXPECT_TRUE(test::eventually([&] { return extra_ran.load(); }));
  workers.join_for(10s);
}

// The join lets the jobs handed before it run; afterwards a job is refused
// and never runs.
TEST(WorkerThreads, JoinRunsWhatWasHandedThenRefuses) {
  std::atomic<int> ran{0};
  WorkerThreads workers("divadi-test", 2);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(workers.run([&] { ++ran; }));
  workers.join_for(10s);
  EXPECT_EQ(ran, 6);
  EXPECT_FALSE(workers.run([&] { ++ran; }));
  EXPECT_EQ(ran, 6);
}

}  // namespace
}  // namespace platform
