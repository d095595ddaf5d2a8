/*
 * Routes each "bridge/" path to one operation on the shared record and answers with a JSON value
 * or a message. The operations that change the configuration here take the state lock, copy the
 * live `Config`, alter the copy and pass it to `save_live`. They let the lock go before they call
 * the app's hooks or raise the stop slots, then answer with `status_object`. The certificate
 * request changes nothing and keeps the lock until its answer is built.
 */
#include "browser-bridge/server/bridge_status.hpp"

#include <algorithm>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/bundle_acceptance.hpp"
#include "browser-bridge/server/certificate_request.hpp"
#include "browser-bridge/server/pairing.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/server/status_messages.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;

// Saves the changed copy; only then does it become the live configuration.
core::Result<void> save_live(BridgeShared& bridge, Config& live, Config copy) {
  // `live` is what the caller's state lock guards, so that lock must span both the file write and
  // the swap; otherwise two changes could start from the same copy and the later one would undo
  // the earlier. A failed save returns here with `live` untouched.
  CORE_CHECK(save_config(bridge.path, copy, bridge.clock()));
  live = std::move(copy);
  return core::ok();
}

// Both servers shut down and serve again with what is live now.
core::Result<void> restart_servers(BridgeShared& bridge) {
  // This overload covers the local API and drops its result, so a poisoned slot there does not
  // keep the TLS server from being told; only the TLS slot's failure reaches the caller.
  notify_stop(bridge);
  return notify_stop(bridge.server_stop);
}

// With {"enabled": false} the app is always told to pause and both servers are stopped. With true
// the pause follows `sleeping`, so a bridge switched on during sleep stays paused, and no stop is
// raised.
core::Result<Value> enable(BridgeShared& bridge, const Value& body) {
  if (!body.is_object() || !body.contains("enabled") || !body.at("enabled").is_boolean())
    return core::fail(messages::choose_on_or_off);
  const bool on = body.at("enabled").get<bool>();
  {
    CORE_TRY(auto state, lock_state(bridge.state));
    Config copy = *state;
    copy.enabled = on;
    CORE_CHECK(save_live(bridge, *state, std::move(copy)));
  }
  (void)bridge.hooks->set_paused(on ? bridge.sleeping.load() : true);
  // The setting is already saved and live here, so an error from the stop slot does not take it
  // back.
  if (!on) CORE_CHECK(restart_servers(bridge));
  return status_object(bridge);
}

// Requires `identity.bundle`, which is read unchecked; `revoke` tests it first. The signed message
// holds the same bridge id, grant id and time as the record, the time as decimal text, so a reader
// can rebuild the message from the record's fields.
core::Result<Revocation> signed_revocation(const Config& config, const std::string& grant_id, std::uint64_t at) {
  const auto& identity = config.identity;
  const auto message = signed_message(revocation_tag, {identity.id, grant_id, std::to_string(at)});
  CORE_TRY(auto signature, sign_with_bridge_key(identity.key, message));
  return Revocation{
      grant_id, identity.id, at, std::move(signature), identity.bundle->certificate, identity.bundle->intermediate};
}

// A grant is withdrawn at most once; the app forgets it each time it is asked.
core::Result<Value> revoke(BridgeShared& bridge, const Value& body) {
  if (!body.is_object() || !body.contains("id") || !body.at("id").is_string())
    return core::fail(messages::link_missing);
  const auto& grant_id = body.at("id").get_ref<const std::string&>();
  // Copied out under the lock because the hook needs it after the lock is gone.
  std::string issuer;
  {
    CORE_TRY(auto state, lock_state(bridge.state));
    // Only a grant that this bridge issued can be withdrawn; an unknown id ends here, before the
    // hook.
    if (!state->issued.contains(grant_id)) return core::fail(messages::unknown_link);
    issuer = state->identity.id;
    const bool withdrawn = std::any_of(state->revoked.begin(), state->revoked.end(),
                                       [&](const Revocation& r) { return r.id == grant_id; });
    // A repeated request skips signing and saving, and so needs no bundle, but still reaches the
    // hook and succeeds.
    if (!withdrawn) {
      if (!state->identity.bundle) return core::fail(messages::bridge_not_ready);
      CORE_TRY(auto revocation, signed_revocation(*state, grant_id, bridge.clock()));
      Config copy = *state;
      copy.revoked.push_back(std::move(revocation));
      CORE_CHECK(save_live(bridge, *state, std::move(copy)));
    }
  }
  bridge.hooks->grant_revoked(issuer, grant_id);
  return status_object(bridge);
}

core::Result<Value> certificate_request(BridgeShared& bridge) {
  CORE_TRY(auto state, lock_state(bridge.state));
  // A reference into the live configuration, valid only while `state` holds the lock.
  const Identity& identity = state->identity;
  CORE_TRY(auto csr, create_certificate_request(identity));
  Value out{{"id", identity.id}, {"service", identity.service}, {"csr", std::move(csr)}};
  if (identity.bundle) out["role"] = identity.bundle->role;
  if (bridge.web_ui_present.load()) local_http::add_local_endpoint(out, bridge.interface_addresses);
  return out;
}

core::Result<Value> install_certificate(BridgeShared& bridge, const Value& body) {
  auto bundle = bundle_from_value(body, nullptr);
  if (!bundle) return core::fail(messages::certificate_invalid);
  {
    CORE_TRY(auto state, lock_state(bridge.state));
    Config copy = *state;
    // Works on the copy's identity, so a bundle that is refused, or accepted but not saved, never
    // shows in the live one.
    CORE_CHECK(accept_bundle(copy.identity, std::move(bundle).value(), bridge.clock()));
    CORE_CHECK(save_live(bridge, *state, std::move(copy)));
  }
  CORE_CHECK(restart_servers(bridge));
  return status_object(bridge);
}

}  // namespace

void notify_stop(BridgeShared& bridge) { (void)notify_stop(bridge.local_stop); }

core::Result<Value> bridge_status(BridgeShared& bridge, std::string_view path, const Value& body) {
  if (path == "bridge/status") return status_object(bridge);
  if (path == "bridge/enable") return enable(bridge, body);
  if (path == "bridge/revoke") return revoke(bridge, body);
  if (path == "bridge/pair") return pair_browser(bridge, body);
  if (path == "bridge/certificate-request") return certificate_request(bridge);
  if (path == "bridge/install-certificate") return install_certificate(bridge, body);
  return core::fail(messages::unknown_bridge_function);
}

}  // namespace browser_bridge::server
