#include "app/library/save_thread.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Each step runs on the save thread, not the caller's, and `wait` answers
// it: a failure as it was, an exception as the failure of an aborted task.
TEST(SaveThread, AnswersEachStepFromItsOwnThread) {
  app::SaveThread saves;
  std::thread::id ran_on;
  saves.start([&]() -> core::Result<void> {
    ran_on = std::this_thread::get_id();
    return core::ok();
  });
  EXPECT_TRUE(saves.wait().ok());
  EXPECT_NE(ran_on, std::this_thread::get_id());

  saves.start([]() -> core::Result<void> { return core::fail("Schijf vol"); });
  EXPECT_EQ(saves.wait().error().message, "Schijf vol");

  saves.start([]() -> core::Result<void> { throw std::runtime_error("kapot"); });
  EXPECT_EQ(saves.wait().error().message, "Taak afgebroken: kapot");
}

}  // namespace
