// Every test that starts a bridge leaves its threads running for up to one
// pass of their loops after the guard is released. The test process waits
// for them before it ends: one still inside OpenSSL when OpenSSL's exit
// clean-up runs crashes the process after its tests have passed.

#include <chrono>

#include <gtest/gtest.h>

#include "browser-bridge/server/bridge_threads.hpp"

namespace {

class BridgeThreadsEnd final : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_TRUE(browser_bridge::server::wait_for_bridge_threads(std::chrono::seconds(30)))
        << "bridge threads still running at the end of the tests";
  }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new BridgeThreadsEnd);

}  // namespace
