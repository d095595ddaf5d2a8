/*
 * Checks how a bridge learns of withdrawals from its peers: which discovered entries count as
 * peers, and what a pull does with what they answer. The pull test runs two live bridges on
 * loopback and skips discovery by writing the table entry itself, then calls the pull directly
 * instead of waiting for a worker. It first expects the signed record to arrive whole, then swaps
 * the listed host name and expects a refusal.
 */
#include "browser-bridge/server/revocation_worker.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/revocation_merge.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/tests/live_bridge.hpp"

namespace browser_bridge::server {
namespace {

// Builds the entry discovery would hold for `live`, always at 127.0.0.1. The root hash comes from
// the bridge's own bundle, so two bridges of one band match.
BridgeEndpoint endpoint_of(const testing::LiveBridge& live, std::string namespace_ = "band-namespace") {
  const auto& bundle = *live.shared().state.lock()->identity.bundle;
  return {live.bridge.id,   live.bridge.host,      live.port(),     "setlist",
          bundle.root_hash, std::move(namespace_), {{127, 0, 0, 1}}};
}

// Only bridges of the same band, root, namespace and service, with an
// address, are asked.
TEST(RevocationPull, PeerChoice) {
  Config config;
  config.identity.id = "self";
  config.identity.service = "setlist";
  config.identity.bundle = Bundle{};
  config.identity.bundle->root_hash = "root";
  config.identity.bundle->namespace_ = "band";
  const BridgeEndpoint peer{"b", "b.host", 1, "setlist", "root", "band", {{10, 0, 0, 2}}};
  auto with = [&](auto change) {
    auto entry = peer;
    change(entry);
    return entry;
  };
  // Each rejected entry differs from `peer` in one field, so a lost check shows up as an extra
  // result. The keys order the result: `b-peer` comes before `g-peer`.
  const std::map<std::string, BridgeEndpoint> table{
      {"a-self", with([](auto& e) { e.id = "self"; })},
      {"b-peer", peer},
      {"c-mix", with([](auto& e) { e.service = "mix"; })},
      {"d-root", with([](auto& e) { e.root = "other"; })},
      {"e-namespace", with([](auto& e) { e.namespace_ = "other"; })},
      {"f-no-address", with([](auto& e) { e.addresses.clear(); })},
      {"g-peer", with([](auto& e) { e.id = "g"; })},
  };
  const auto peers = peer_bridges(table, config);
  ASSERT_EQ(peers.size(), 2u);
  EXPECT_EQ(peers[0].id, "b");
  EXPECT_EQ(peers[1].id, "g");
}

// A withdrawal on one bridge reaches the other through its
// `/v1/revocations`, over TLS that trusts only the band root.
TEST(RevocationPull, WithdrawalReachesTheOtherBridge) {
  const auto band = testing::band_of_now();
  testing::LiveBridge a({"127.0.0.1", 0}, end_at_once(), band, "4d1e8f3a-2b5c-4d7e-9f0a-6b7c8d9e0f12");
  testing::LiveBridge b({"127.0.0.1", 0}, end_at_once(), band);
  Revocation withdrawal{"00000000-0000-4000-8000-000000000001",
                        a.bridge.id,
                        unix_seconds(),
                        "",
                        a.bridge.certificate,
                        band->intermediate()};
  withdrawal.signature = *sign_with_bridge_key(a.bridge.key, revocation_message(withdrawal));
  a.shared().state.lock()->revoked.push_back(withdrawal);

  b.shared().discovery.lock()->emplace(a.bridge.id, endpoint_of(a));
  std::uint64_t picks = 0;
  const auto pulled = pull_revocations(b.shared(), picks);
  ASSERT_TRUE(pulled) << pulled.error().message;
  EXPECT_EQ(b.shared().state.lock()->revoked, std::vector<Revocation>{withdrawal});
  EXPECT_EQ(picks, 1u);

  // A peer that presents another name than the one it is listed under is
  // not trusted.
  auto wrong = endpoint_of(a);
  // Address and port still lead to the first bridge; only the expected name is now the second
  // one's, so the certificate presented no longer fits.
  wrong.host = b.bridge.host;
  // `emplace` leaves an existing key alone, so the old entry has to go first.
  b.shared().discovery.lock()->clear();
  b.shared().discovery.lock()->emplace(a.bridge.id, wrong);
  const auto refused = pull_revocations(b.shared(), picks);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, messages::other_bridge_offline);
}

}  // namespace
}  // namespace browser_bridge::server
