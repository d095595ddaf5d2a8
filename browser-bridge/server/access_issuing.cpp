/*
 * Approves a browser by issuing a grant, saving it in the configuration and returning it with the
 * endpoints of the band's bridges. The first half runs under the state lock and yields the grant
 * and this bridge's own endpoint; the second half reads the discovery table under its own lock.
 * The two locks are taken one after the other, never together.
 */
#include "browser-bridge/server/access_issuing.hpp"

#include <algorithm>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/grants.hpp"
#include "core/text/utf8.hpp"

namespace browser_bridge::server {
namespace {

using core::fail;

// What is carried out of the state lock: values of its own, so the reply can be built after the
// lock is released.
struct Issuing {
  Grant grant;
  BridgeEndpoint own;
};

// Under the state lock: issue, record and save the grant, and make this
// bridge's own endpoint.
core::Result<Issuing> issue_and_record(BridgeShared& bridge, Config& live, std::string_view browser_id,
                                       std::string_view public_key, std::string_view name,
                                       const std::optional<std::string>& member, std::uint64_t now,
                                       const core::files::FileSteps& steps) {
  // Only grants live at `now` count towards the limit: with 127 one more is issued, with 128 the
  // request is refused.
  if (live_grant_count(live, now) >= max_issued) return fail(messages::too_many_links);
  if (!live.identity.bundle) return fail(messages::web_bridge_not_set_up);
  // Read before anything is issued: a grant that the browser never gets
  // would hold one of the 128 places for 180 days.
  const auto port = static_cast<std::uint16_t>(bridge.server_port.load() & 0xffff);
  if (port == 0) return fail(messages::web_bridge_starting);
  CORE_TRY(auto grant, create_grant(live.identity, browser_id, public_key, member, true, now));
  // The id and expiry are read back from the grant's own payload, so the record under `issued`
  // agrees with what the browser holds.
  auto claims = parse_claims(grant.payload);
  if (!claims) return fail(messages::link_invalid);
  // The change is made on a copy and saved before it replaces the live configuration. When the
  // save fails, the live configuration does not list the grant, and the grant is not returned.
  auto copy = live;
  copy.issued[claims->id] = Issued{claims->browser, std::string(name), claims->member, claims->expires};
  CORE_CHECK(save_config(bridge.path, copy, now, steps));
  live = std::move(copy);
  const Identity& identity = live.identity;
  BridgeEndpoint own{identity.id,
                     bridge_host_name(identity.id, identity.service),
                     port,
                     identity.service,
                     identity.bundle->root_hash,
                     identity.bundle->namespace_,
                     {}};
  return Issuing{std::move(grant), std::move(own)};
}

}  // namespace

core::Result<core::json::Value> grant_browser_access(BridgeShared& bridge, std::string_view browser_id,
                                                     std::string_view public_key, std::string_view name,
                                                     const std::optional<std::string>& member, std::uint64_t now,
                                                     const core::files::FileSteps& steps) {
  // Checked before the lock is taken or anything is issued. The lower bound of 0 admits an empty
  // name.
  if (!core::text::valid_text(name, 0, 80)) return fail(messages::device_name_invalid);
  // The lambda bounds the lock's scope: its return releases the state lock, before
  // `list_band_endpoints` takes the discovery lock.
  auto issuing = [&]() -> core::Result<Issuing> {
    CORE_TRY(auto state, lock_state(bridge.state));
    return issue_and_record(bridge, *state, browser_id, public_key, name, member, now, steps);
  }();
  if (!issuing) return core::unexpected(issuing.take_error());
  const auto& own = issuing->own;
  CORE_TRY(auto others, list_band_endpoints(bridge, own.root, own.namespace_, own.service));
  // The discovery table may hold this bridge too. Its entry is dropped and the fresh one put
  // first, so the bridge appears once. With 64 others listed, the reply holds 65 endpoints.
  std::erase_if(others, [&](const BridgeEndpoint& e) { return e.id == own.id; });
  others.insert(others.begin(), own);
  return core::json::Value({{"grant", grant_to_json(issuing->grant)},
                            {"root", own.root},
                            {"namespace", own.namespace_},
                            {"endpoints", endpoint_to_json(others)}});
}

core::Result<std::vector<BridgeEndpoint>> list_band_endpoints(BridgeShared& bridge, std::string_view root,
                                                              std::string_view namespace_, std::string_view service) {
  CORE_TRY(auto table, lock_state(bridge.discovery));
  std::vector<BridgeEndpoint> out;
  for (const auto& [key, endpoint] : *table) {
    // Tested before each entry, so the scan ends once 64 matches are collected; entries that do
    // not match do not count.
    if (out.size() == max_listed_endpoints) break;
    if (endpoint.root == root && endpoint.namespace_ == namespace_ && endpoint.service == service)
      out.push_back(endpoint);
  }
  return out;
}

}  // namespace browser_bridge::server
