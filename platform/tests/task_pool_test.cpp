#include "platform/threads/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Stopping runs every task already queued, then refuses new ones unrun.
TEST(TaskPool, StopDrainsTheQueueAndRefusesLaterTasks) {
  std::atomic<int> ran{0};
  platform::TaskPool pool(2, "test-pool");
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(pool.post([&] { ++ran; }));
  pool.stop();
  EXPECT_EQ(ran.load(), 50);
  EXPECT_FALSE(pool.post([&] { ++ran; }));
  EXPECT_EQ(ran.load(), 50);
}

// Tasks that can only finish together, each on a thread of its own.
bool all_threads_at_once(platform::TaskPool& pool, int threads) {
  std::mutex mutex;
  std::condition_variable met;
  int arrived = 0;
  std::atomic<int> together{0};
  for (int i = 0; i < threads; ++i) {
    if (!pool.post([&] {
          std::unique_lock held(mutex);
          ++arrived;
          met.notify_all();
          if (met.wait_for(held, std::chrono::seconds(10), [&] { return arrived == threads; })) ++together;
        }))
      return false;
  }
  pool.stop();
  return together == threads;
}

// Every task runs and every thread stays however posts and returning
// threads meet: several threads post one task at a time and wait for it,
// each task posts a follow-up from inside the pool, so tasks keep arriving
// just as threads come back from the last one and as others are being
// woken. Afterwards all threads still take tasks at the same time.
TEST(TaskPool, NoTaskIsLeftWaiting) {
  constexpr int posters = 4;
  constexpr int rounds = 500;
  constexpr int pool_threads = 3;
  platform::TaskPool pool(pool_threads, "test-pool");
  std::atomic<int> follow_ups{0};
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&] {
      for (int i = 0; i < rounds; ++i) {
        std::promise<void> ran;
        auto done = ran.get_future();
        ASSERT_TRUE(pool.post([&] {
          (void)pool.post([&] { ++follow_ups; });
          ran.set_value();
        }));
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return;
        ++answered;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), posters * rounds);
  EXPECT_TRUE(all_threads_at_once(pool, pool_threads));
  EXPECT_EQ(follow_ups.load(), posters * rounds);
}

// A throwing task body becomes that one call's failure text; the value of
// a good body passes through.
TEST(TaskPool, RunTaskTurnsAnExceptionIntoAFailure) {
  auto failed = platform::run_task([]() -> platform::Reply { throw std::runtime_error("kapot"); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Taak afgebroken: kapot");
  auto fine = platform::run_task([]() -> platform::Reply { return platform::reply_text(core::json::Value(3)); });
  ASSERT_TRUE(fine.ok());
  EXPECT_EQ(fine->text(), "3");
}

// A task that throws anyway does not take its thread with it.
TEST(TaskPool, AThrowingTaskLeavesThePoolWorking) {
  std::atomic<bool> ran{false};
  platform::TaskPool pool(1, "test-pool");
  ASSERT_TRUE(pool.post([] { throw std::runtime_error("escaped"); }));
  ASSERT_TRUE(pool.post([&] { ran = true; }));
  pool.stop();
  EXPECT_TRUE(ran.load());
}

}  // namespace
