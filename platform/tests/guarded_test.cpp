#include "platform/threads/guarded.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::Guarded;

// A holder that leaves normally never poisons, however often it locks.
TEST(Guarded, NormalHoldersLeaveTheLockClean) {
  Guarded<int> guarded(1);
  for (int i = 0; i < 3; ++i) {
    auto access = guarded.lock();
    EXPECT_FALSE(access.poisoned());
    ++*access;
  }
  EXPECT_EQ(*guarded.lock(), 4);
}

// A holder left by an exception poisons the lock for every later holder,
// which still reaches the (possibly half-changed) value.
TEST(Guarded, AHolderLeftByAnExceptionPoisons) {
  Guarded<int> guarded(1);
  EXPECT_THROW(
      {
        auto access = guarded.lock();
        *access = 2;
        throw std::runtime_error("mid-change");
      },
      std::runtime_error);
  for (int i = 0; i < 2; ++i) {
    auto access = guarded.lock();
    EXPECT_TRUE(access.poisoned());
    EXPECT_EQ(*access, 2);
  }
}

// An exception that begins and ends inside the held scope is no failure of
// the holder; only one that leaves it is.
TEST(Guarded, AnExceptionCaughtInsideTheScopeDoesNotPoison) {
  Guarded<> guarded;
  {
    auto access = guarded.lock();
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_FALSE(guarded.lock().poisoned());
}

// A moved access keeps the lock and the duty to report; the moved-from one
// reports nothing.
TEST(Guarded, AMovedAccessCarriesTheLock) {
  Guarded<int> guarded(0);
  EXPECT_THROW(
      {
        auto first = guarded.lock();
        auto second = std::move(first);
        throw std::runtime_error("while the moved access holds");
      },
      std::runtime_error);
  EXPECT_TRUE(guarded.lock().poisoned());
}

}  // namespace
