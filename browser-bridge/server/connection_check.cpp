/*
 * Decides whether an open browser connection may continue, from the live state at each call. A
 * session key adds the local session's own conditions to the general ones.
 */
#include "browser-bridge/server/connection_check.hpp"

#include "browser-bridge/messages.hpp"

namespace browser_bridge::server {

core::Result<void> check_web_connection(BridgeShared& bridge, const Claims& claims,
                                        const std::optional<std::string>& session_key, std::uint64_t now) {
  CORE_TRY(auto state, lock_state(bridge.state));
  const Config& config = *state;
  if (bridge.sleeping || bridge.closed || !config.enabled || is_revoked(config, claims.id, claims.issuer) ||
      claims.expires <= now)
    return core::fail(messages::connection_stopped);
  if (!session_key) return core::ok();
  const auto& bundle = config.identity.bundle;
  // The bundle's end is in milliseconds and now in seconds; the division rounds down, so 5,999
  // becomes 5 and the bundle has ended at second 5.
  if (!bundle || bundle->expires_at / 1000 <= now || !local_session_matches(bridge, *session_key, claims))
    return core::fail(messages::connection_stopped);
  return core::ok();
}

bool local_session_matches(BridgeShared& bridge, const std::string& session_key, const Claims& claims) {
  auto slot = lock_state(bridge.sessions);
  // A failed lock or a store marked with a failure counts as no match, which stops the connection.
  if (!slot || (*slot)->failure) return false;
  const auto& sessions = (*slot)->store.sessions;
  const auto it = sessions.find(session_key);
  if (it == sessions.end()) return false;
  const auto ticket = parse_local_claims(it->second.payload);
  return ticket && ticket->id == claims.id && ticket->issuer == claims.issuer;
}

}  // namespace browser_bridge::server
