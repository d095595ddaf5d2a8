#include "platform/threads/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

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
