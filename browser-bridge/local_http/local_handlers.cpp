/*
 * Sends a request to the handler of its route, reading the clock once so that all checks of a
 * route use the same time. Routes that need input first parse it, and a parse error becomes the
 * answer at once. What matches no handler of its own ends at the local file lookup.
 */
#include "browser-bridge/local_http/local_handlers.hpp"

#include "browser-bridge/local_http/json_body.hpp"
#include "browser-bridge/local_http/local_discovery.hpp"
#include "browser-bridge/local_http/local_file.hpp"
#include "browser-bridge/local_http/local_session_routes.hpp"

namespace browser_bridge::local_http {

Response handle_request(server::BridgeShared& bridge, LocalRoute route,
                        const platform::http::RequestReader::Request& request, const core::json::Document* body) {
  const std::uint64_t now = bridge.clock();
  switch (route) {
    case LocalRoute::discover: {
      const auto nonce = read_discovery_query(request.target());
      if (!nonce) return nonce.error();
      return discover(bridge, request, nonce.value(), now);
    }
    case LocalRoute::status: return status(bridge, request, now);
    case LocalRoute::session: {
      // The body may be dereferenced here because the connection passes a document to routes that
      // take JSON; for other routes it is null, so a new case must not touch it unless the route
      // table marks it so.
      const auto ticket = read_admission(*body);
      if (!ticket) return ticket.error();
      return session_opening(bridge, request, ticket.value(), now);
    }
    case LocalRoute::logout: return logout(bridge, request, now);
    case LocalRoute::member_profile:  // the connection's own: they leave its thread
    case LocalRoute::member_profile_lan:
    case LocalRoute::websocket:
    case LocalRoute::file: break;
  }
  return local_file(bridge, request.method(), request.target(), request, now);
}

}  // namespace browser_bridge::local_http
