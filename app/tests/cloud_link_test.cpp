/*
 * Runs the band link handler against a fake peer service in its two situations: an online link to
 * join, or none, where the device may offer its own code. Results are turned into short texts, and
 * the event log shows which peer call was made.
 */
#include <gtest/gtest.h>

#include "app/services/cloud_link.hpp"
#include "app/tests/fakes.hpp"

namespace {

using app::testing::Events;
using app::testing::FakePeer;
using core::json::Value;

const cloud::Pairing link{"divadi-peer-1:" + std::string(63, '0') + "1", "5e7a11c0-0000-4000-8000-000000000001"};

// Tells three outcomes apart: a failure, a pairing to offer, and success with an empty optional,
// which reads "nothing".
std::string outcome_text(const core::Result<std::optional<cloud::Pairing>>& outcome) {
  if (!outcome) return "message: " + outcome.error().message;
  return *outcome ? "offers " + (*outcome)->code + " " + (*outcome)->leader : "nothing";
}

TEST(BandLinkHandler, OnlineLinkJoinsThatBand) {
  auto events = std::make_shared<Events>();
  auto peer = std::make_shared<FakePeer>(events);
  std::shared_ptr<app::PeerService> service = peer;
  // Joining succeeds with nothing to offer back; the event below proves that the join happened.
  EXPECT_EQ(outcome_text(app::band_link_handler(service, link)), "nothing");
  EXPECT_EQ(events->back(), "join band " + link.code + " " + link.leader);
  peer->network_failure = "Bandcode ongeldig";
  EXPECT_EQ(outcome_text(app::band_link_handler(service, link)), "message: Bandcode ongeldig");
}

TEST(BandLinkHandler, WithoutOnlineLinkOffersItsOwnWhenPublishing) {
  auto events = std::make_shared<Events>();
  auto peer = std::make_shared<FakePeer>(events);
  std::shared_ptr<app::PeerService> service = peer;
  struct Case {
    Value status;
    // Only chooses the branch in the loop: "nothing", or the request that must have been made.
    std::string expected;
  } cases[] = {
      {Value{{"enabled", true}, {"publish", true}, {"id", link.leader}}, "peer/code"},
      {Value{{"enabled", true}, {"publish", false}, {"id", link.leader}}, "nothing"},
      {Value{{"enabled", false}, {"publish", true}, {"id", link.leader}}, "nothing"},
      {Value{{"enabled", true}, {"publish", true}}, "peer/code"},
  };
  for (const auto& c : cases) {
    peer->status = c.status;
    const auto outcome = app::band_link_handler(service, std::nullopt);
    if (c.expected == "nothing") {
      EXPECT_EQ(outcome_text(outcome), "nothing") << c.status.dump();
      continue;
    }
    // The fake's `peer/code` reply has no code member.
    EXPECT_EQ(outcome_text(outcome), "message: Bandcode ontbreekt") << c.status.dump();
    EXPECT_EQ(events->back(), "peer peer/code");
  }
  // Never assigned, so it locks to null, as after the service has gone: no offer and no error.
  std::weak_ptr<app::PeerService> gone;
  EXPECT_EQ(outcome_text(app::band_link_handler(gone, std::nullopt)), "nothing");
}

}  // namespace
