#include "browser-bridge/onboarding_discovery/discovery.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/onboarding_discovery/messages.hpp"
#include "browser-bridge/unix_milliseconds.hpp"

namespace browser_bridge::onboarding_discovery {
namespace {

using platform::mdns::ServiceRecord;

// A responder that keeps what it is asked, in order.
struct Calls {
  std::vector<std::string> log;
  std::vector<ServiceRecord> registered;
  bool refuse = false;
};

class FakeResponder final : public platform::mdns::MdnsResponder {
 public:
  explicit FakeResponder(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
  core::Result<void> register_service(const ServiceRecord& record) override {
    calls_->log.push_back("register " + record.full_name());
    if (calls_->refuse) return core::fail("refused");
    calls_->registered.push_back(record);
    return core::ok();
  }
  core::Result<void> unregister_service(std::string_view full_name) override {
    calls_->log.push_back("unregister " + std::string(full_name));
    return core::ok();
  }
  core::Result<std::shared_ptr<platform::mdns::EventChannel>> browse(std::string_view type) override {
    calls_->log.push_back("browse " + std::string(type));
    return events_;
  }
  void shutdown() override {
    calls_->log.push_back("shutdown");
    events_->close();
  }

 private:
  std::shared_ptr<Calls> calls_;
  std::shared_ptr<platform::mdns::EventChannel> events_ =
      std::make_shared<platform::mdns::EventChannel>(platform::mdns::browse_channel_capacity);
};

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = start_browse([calls = calls] {
      return core::Result<std::unique_ptr<platform::mdns::MdnsResponder>>(std::make_unique<FakeResponder>(calls));
    });
    ASSERT_TRUE(started) << started.error().message;
    handle = std::move(*started);
  }
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  std::unique_ptr<OnboardingDiscovery> handle;
  std::uint64_t soon = unix_milliseconds_now() + 300'000;
};

const std::string upper = "ABCDEF0123456789" + std::string(48, 'E');

TEST_F(Discovery, AnnouncesTheRequestWithItsEntriesInOrder) {
  ASSERT_TRUE(handle->advertise_request(upper, "Sannes pc", "ABCD1234", soon));
  ASSERT_EQ(calls->registered.size(), 1u);
  const ServiceRecord& record = calls->registered[0];
  EXPECT_EQ(record.full_name(), "toestel-ABCDEF012345._divadi-onboard._udp.local.");
  EXPECT_EQ(record.host, "toestel-ABCDEF012345.local.");
  EXPECT_EQ(record.port, 5353);
  EXPECT_EQ(record.txt,
            (std::vector<platform::mdns::TxtEntry>{
                {"request", upper}, {"name", "Sannes pc"}, {"proof", "ABCD1234"}, {"expires", std::to_string(soon)}}));
  EXPECT_EQ(handle->advertised(), record.full_name());
}

TEST_F(Discovery, ASecondAnnouncementReplacesTheFirst) {
  const std::string other = "1" + upper.substr(1);
  ASSERT_TRUE(handle->advertise_request(upper, "Sannes pc", "ABCD1234", soon));
  EXPECT_EQ(handle->advertise_request(upper, "Sannes pc", "ABCD1234", soon + 400'000).error().message,
            messages::request_invalid);
  EXPECT_EQ(handle->advertised(), "toestel-ABCDEF012345._divadi-onboard._udp.local.");
  calls->refuse = true;
  EXPECT_EQ(handle->advertise_request(other, "Sannes pc", "ABCD1234", soon).error().message,
            messages::sharing_unavailable);
  handle->stop();
  EXPECT_EQ(handle->advertised(), std::nullopt);
  EXPECT_EQ(calls->log, (std::vector<std::string>{"browse _divadi-onboard._udp.local.",
                                                  "register toestel-ABCDEF012345._divadi-onboard._udp.local.",
                                                  "unregister toestel-ABCDEF012345._divadi-onboard._udp.local.",
                                                  "register toestel-1BCDEF012345._divadi-onboard._udp.local.",
                                                  "unregister toestel-1BCDEF012345._divadi-onboard._udp.local."}));
}

TEST_F(Discovery, ClosingWithdrawsAndShutsDown) {
  ASSERT_TRUE(handle->advertise_request(upper, "Sannes pc", "ABCD1234", soon));
  handle.reset();
  EXPECT_EQ(calls->log.back(), "shutdown");
  EXPECT_EQ(calls->log[calls->log.size() - 2], "unregister toestel-ABCDEF012345._divadi-onboard._udp.local.");
}

}  // namespace
}  // namespace browser_bridge::onboarding_discovery
