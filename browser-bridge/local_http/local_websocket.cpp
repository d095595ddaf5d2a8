/*
 * Decides whether a request may become a live WebSocket session. The upgrade headers are checked
 * first, then the guard, the connection count and the session cookie, and the first check that
 * fails supplies the response to send instead. On success the session key and freshly verified
 * claims are moved into the LocalContext.
 */
#include "browser-bridge/local_http/local_websocket.hpp"

#include <optional>

#include <boost/beast/websocket/rfc6455.hpp>

#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "browser-bridge/server/websocket_admission.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;
using Request = platform::http::RequestReader::Request;

// Compares without regard to case within a comma-separated list, so "keep-alive, Upgrade" holds
// "upgrade". An absent header reads as empty text and holds no token.
bool lists_token(const Request& request, http::field field, std::string_view token) {
  return http::token_list(request[field]).exists(token);
}

// The WebSocket layer's own answer to a request that is no upgrade.
std::optional<Response> upgrade_refusal(const Request& request) {
  if (request.method() != http::verb::get) return plain_reply(405, "Request method must be `GET`");
  if (!lists_token(request, http::field::connection, "upgrade"))
    return plain_reply(400, "Connection header did not include 'upgrade'");
  if (!lists_token(request, http::field::upgrade, "websocket"))
    return plain_reply(400, "`Upgrade` header did not include 'websocket'");
  if (request[http::field::sec_websocket_version] != "13")
    return plain_reply(400, "`Sec-WebSocket-Version` header did not include '13'");
  // Only the presence of the key is checked here, not its form.
  if (request.find(http::field::sec_websocket_key) == request.end())
    return plain_reply(400, "`Sec-WebSocket-Key` header missing");
  return std::nullopt;
}

// Verifies the ticket a second time because LocalContext needs server::Claims, while the
// authenticated session carries LocalClaims. It takes the state lock itself, so it must run after
// authenticate_session has returned and let go of its own.
core::Result<server::Claims> verified_claims(server::BridgeShared& bridge, const server::LocalAccess& ticket,
                                             std::uint64_t now) {
  CORE_TRY(auto state, server::lock_state(bridge.state));
  return server::verify_local_access(ticket, state->identity, now);
}

}  // namespace

core::Expected<server::LocalContext, Response> admit_local_socket(server::BridgeShared& bridge,
                                                                  const Request& request, std::uint64_t now) {
  if (auto refused = upgrade_refusal(request)) return core::unexpected(std::move(*refused));
  if (const auto guarded = guard_request(bridge, request, true, now); !guarded)
    return core::unexpected(error_reply(403, guarded.error().message));
  // Comes before the session lookup, so a full bridge answers 429 even to a browser whose session
  // would be refused with 401.
  if (bridge.connections >= server::max_live_connections)
    return core::unexpected(error_reply(429, messages::too_many_web_connections));
  auto session = authenticate_session(bridge, request, now);
  if (!session) return core::unexpected(error_reply(401, session.error().message));
  auto claims = verified_claims(bridge, session->ticket, now);
  if (!claims) return core::unexpected(error_reply(401, claims.error().message));
  return server::LocalContext{std::move(session->key), std::move(claims).value()};
}

}  // namespace browser_bridge::local_http
