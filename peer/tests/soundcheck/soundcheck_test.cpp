#include "peer/soundcheck/soundcheck.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "peer/tests/peer_fixture.hpp"
#include "peer/tests/support/diagnosis_fixtures.hpp"

namespace peer::soundcheck {
namespace {

using core::json::Value;
using test::at;

const std::string run = "6b0f4b1e-2c3d-4e5f-8a9b-0c1d2e3f4a5b";

Value status() {
  return {{"v", 1}, {"run", run}, {"rev", 4}, {"active", true}, {"live_writes", false}, {"step", "kick"}};
}
Value exchange() { return {{"protocol", 1}, {"status", status()}, {"ack", {{"run", run}, {"rev", 3}}}}; }

BandState with_peer(const std::string& other) {
  BandState state;
  state.settings.enabled = true;
  PeerEntry e;
  e.id = other;
  e.last_heard = at(0);
  state.peers.emplace(other, e);
  return state;
}

struct Device : test::PeerFixture {
  Device(const std::string& own, const std::string& other) : PeerFixture(with_peer(other)) { library->facts.id = own; }
  PeerEntry& peer(const std::string& id) { return shared->band.lock()->peers.at(id); }
};

// The companion's input comes back in the view at once, with its age; an
// input without an exchange clears status and acknowledgement; a bad name
// or exchange stores nothing.
TEST(Soundcheck, LocalInputAndItsView) {
  Device d(test::device, test::other_device);
  EXPECT_EQ(handle_local_input(*d.shared, exchange(), "An\tna", at(0)).error().message, "Mixlane-gebruiker ongeldig");
  EXPECT_EQ(handle_local_input(*d.shared, Value{{"protocol", 2}}, "Anna", at(0)).error().message,
            "Soundcheckuitwisseling ongeldig");
  EXPECT_FALSE(d.shared->band.lock()->soundcheck);

  const auto first = handle_local_input(*d.shared, exchange(), "Anna", at(0));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, (Value{{"coordinator_peerid", test::device},
                           {"local",
                            {{"ack", {{"rev", 3}, {"run", run}}},
                             {"coordinator_peerid", test::device},
                             {"member", "Anna"},
                             {"online", true},
                             {"seen_ms", 0},
                             {"soundcheck", status()}}},
                           {"peers", Value::array()},
                           {"protocol", 1}}));
  const auto cleared = *handle_local_input(*d.shared, std::nullopt, "Bram", at(1));
  EXPECT_TRUE(cleared["local"]["soundcheck"].is_null());
  EXPECT_TRUE(cleared["local"]["ack"].is_null());
  EXPECT_EQ(cleared["local"]["member"], "Bram");
}

// Across two devices: the coordinator's entry reaches the peer while fresh
// (5.9 s), its report shows while it is younger than 6 s and its sender was
// heard within 8 s; a stale entry travels as nulls and empties the report.
TEST(Soundcheck, FreshnessAcrossTwoDevices) {
  Device coordinator(test::device, test::other_device);
  Device listener(test::other_device, test::device);
  ASSERT_TRUE(handle_local_input(*coordinator.shared, exchange(), "Anna", at(0)).ok());

  const auto session = [&](support::Clock::time_point now) {
    auto from_coordinator = offer_soundcheck(*coordinator.shared, 0, now);
    auto from_listener = offer_soundcheck(*listener.shared, 0, now);
    ASSERT_TRUE(from_coordinator.ok() && from_listener.ok());
    ASSERT_TRUE(settle_soundcheck(*listener.shared, 0, test::device, *from_coordinator, now).ok());
    ASSERT_TRUE(settle_soundcheck(*coordinator.shared, 0, test::other_device, *from_listener, now).ok());
  };
  const auto peers_seen = [&](support::Clock::time_point now) {
    return (*handle_local_input(*listener.shared, std::nullopt, "Bram", now))["peers"];
  };

  session(at(0) + std::chrono::milliseconds(5'900));
  ASSERT_TRUE(listener.peer(test::device).soundcheck_report);
  EXPECT_EQ(listener.peer(test::device).soundcheck_report->member, "Anna");
  EXPECT_FALSE(coordinator.peer(test::other_device).soundcheck_report) << "the listener has no entry of its own yet";

  const auto shown = peers_seen(at(7));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["peerid"], test::device);
  EXPECT_EQ(shown[0]["member"], "Anna");
  EXPECT_EQ(shown[0]["soundcheck"], status());
  EXPECT_EQ(shown[0]["seen_ms"], 1'100);
  // Six seconds after it was received the report is no longer shown.
  EXPECT_EQ(peers_seen(at(0) + std::chrono::milliseconds(11'900)), Value::array());
  // Nor when its sender was last heard 8 s ago.
  session(at(20));  // stale: travels as nulls
  EXPECT_FALSE(listener.peer(test::device).soundcheck_report);

  ASSERT_TRUE(handle_local_input(*coordinator.shared, exchange(), "Anna", at(30)).ok());
  session(at(31));
  listener.peer(test::device).last_heard = at(24);
  EXPECT_EQ(peers_seen(at(32)), Value::array());
  listener.peer(test::device).last_heard = at(25);
  EXPECT_EQ(peers_seen(at(32)).size(), 1u);
}

// Frames the receiver refuses leave the report as it was; only the lock of
// a changed link fails the step.
TEST(Soundcheck, RefusedFramesChangeNothing) {
  Device d(test::other_device, test::device);
  RemoteFrame kept{1, test::device, "Anna", status(), std::nullopt};
  d.peer(test::device).soundcheck_report = kept;
  d.peer(test::device).soundcheck_at = at(0);
  for (const std::string& text :
       {std::string(R"({"protocol":1,"coordinator_peerid":"2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011"})"),
        R"({"protocol":1,"coordinator_peerid":")" + test::device + R"(","status":{"v":1}})",
        R"({"protocol":1,"coordinator_peerid":")" + test::device + R"(","member":"Anna","ack":{"run":"x","rev":1}})",
        std::string("geen json")}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(settle_soundcheck(*d.shared, 0, test::device, text, at(1)).ok());
    EXPECT_EQ(d.peer(test::device).soundcheck_report->member, "Anna");
  }
  d.shared->band.lock()->link_generation = 1;
  const std::string empty = R"({"protocol":1,"coordinator_peerid":")" + test::device + R"("})";
  EXPECT_EQ(settle_soundcheck(*d.shared, 0, test::device, empty, at(1)).error().message,
            "Netwerkkoppeling is gewijzigd");
}

}  // namespace
}  // namespace peer::soundcheck
