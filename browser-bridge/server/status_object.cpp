/*
 * Builds the JSON picture of the bridge from its configuration, its live counters and its last
 * failures. `status_object` holds the state lock throughout, fills the main fields through the
 * small helpers and leaves the local API's part to `add_local`. Further locks are taken while the
 * state lock is held, so code that holds one of those must not wait for the state lock.
 */
#include <algorithm>

#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/server/bridge_status.hpp"
#include "browser-bridge/server/certificates.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;

// Lists every issued grant, also expired and revoked ones. A grant is marked revoked when its id
// occurs among the revocations, and `member` is null when it has none.
Value devices(const Config& config) {
  Value out = Value::array();
  for (const auto& [id, issued] : config.issued) {
    const bool revoked =
        std::any_of(config.revoked.begin(), config.revoked.end(), [&](const Revocation& r) { return r.id == id; });
    out.push_back(Value{{"id", id},
                        {"name", issued.name},
                        {"member", issued.member ? Value(*issued.member) : Value()},
                        {"expires", issued.expires},
                        {"revoked", revoked}});
  }
  return out;
}

// Gives null without a bundle, so the fields stay present. `read` is a plain function pointer, so
// the lambdas passed in cannot capture anything.
Value bundle_member(const std::optional<Bundle>& bundle, Value (*read)(const Bundle&)) {
  return bundle ? read(*bundle) : Value();
}

// The local API's address and failure, under the locks of the store and
// of its failure text.
core::Result<void> add_local(BridgeShared& bridge, const Config& config, Value& status) {
  const auto port = bridge.local_port.load();
  // When the local API is not reachable, both keys are left out instead of being null.
  if (port != 0 && config.enabled && !bridge.sleeping.load()) {
    const std::string host = bridge.test_bind_address ? std::string("127.0.0.1")
                                                      : bridge_host_name(config.identity.id, config.identity.service);
    status["local_port"] = port;
    status["local_url"] = "http://" + host + ":" + std::to_string(port) + "/";
  }
  CORE_TRY(auto sessions, lock_state(bridge.sessions));
  // A failure of the session store goes before the local API's own and hides it.
  if (sessions->failure) {
    status["local_error"] = *sessions->failure;
    return core::ok();
  }
  auto failure = bridge.local_error.lock();
  // A poisoned lock here only drops the text, whereas one on the sessions fails the whole status.
  if (!failure.poisoned() && !failure->empty()) status["local_error"] = *failure;
  return core::ok();
}

}  // namespace

core::Result<Value> status_object(BridgeShared& bridge) {
  CORE_TRY(auto state, lock_state(bridge.state));
  const Config& config = *state;
  const auto& bundle = config.identity.bundle;
  // Port and sleep flag are read once, so `ready` agrees with the values reported beside it.
  const auto port = bridge.server_port.load();
  const bool sleeping = bridge.sleeping.load();
  Value status{
      {"enabled", config.enabled},
      {"sleeping", sleeping},
      {"ready", bundle.has_value() && !sleeping && port != 0},
      {"id", config.identity.id},
      {"service", config.identity.service},
      {"host", bridge_host_name(config.identity.id, config.identity.service)},
      {"port", port},
      {"clients", bridge.connections.load()},
      {"expires_at", bundle_member(bundle, [](const Bundle& b) { return Value(b.expires_at); })},
      {"profile_url", bundle_member(bundle, [](const Bundle& b) { return Value(b.profile_url); })},
      {"root_hash", bundle_member(bundle, [](const Bundle& b) { return Value(b.root_hash); })},
      {"role", bundle_member(bundle, [](const Bundle& b) { return Value(b.role); })},
      {"devices", devices(config)},
      {"local_ipv4", Value(local_http::lan_ipv4_addresses(bridge.interface_addresses))},
  };
  {
    // The block releases this lock before `add_local` takes the next ones.
    CORE_TRY(auto error, lock_state(bridge.server_error));
    status["error"] = *error;
  }
  CORE_CHECK(add_local(bridge, config, status));
  return status;
}

}  // namespace browser_bridge::server
