#include "platform/start_detached.hpp"

#include <gtest/gtest.h>

namespace {

// A program that exists starts; one that does not is reported, not assumed.
TEST(StartDetached, ReportsWhetherTheProgramStarted) {
  EXPECT_TRUE(platform::start_detached({"true"}).ok());
  const auto missing = platform::start_detached({"divadi-no-such-program"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("os error"), std::string::npos);
  EXPECT_FALSE(platform::start_detached({}).ok());
}

}  // namespace
