#include "platform/net/blocking.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

// Each mode from each mode, the descriptor's other status flags kept; a
// descriptor that is not open is refused in both.
TEST(SetBlocking, EveryChangeKeepsTheOtherFlags) {
  for (const bool from : {true, false}) {
    for (const bool to : {true, false}) {
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC | (from ? 0 : O_NONBLOCK)), 0);
      ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_APPEND), 0);
      EXPECT_TRUE(set_blocking(ends[1], to)) << from << to;
      const int flags = ::fcntl(ends[1], F_GETFL);
      EXPECT_EQ((flags & O_NONBLOCK) == 0, to) << from << to;
      EXPECT_NE(flags & O_APPEND, 0) << from << to;
      ::close(ends[0]);
      ::close(ends[1]);
    }
  }
  EXPECT_FALSE(set_blocking(-1, true));
  EXPECT_FALSE(set_blocking(-1, false));
}

}  // namespace
}  // namespace platform
