/*
 * Lets only a setlist grant without a member through, then picks the handler by path. The handlers
 * get the claims and body as they came.
 */
#include "app/bridge_routes/route.hpp"

#include "app/bridge_routes/library_exchange.hpp"
#include "app/bridge_routes/messages.hpp"
#include "app/bridge_routes/sample_routes.hpp"
#include "app/bridge_routes/show_routes.hpp"

namespace app::bridge_routes {

core::Result<core::json::Value> route(const RouteServices& services, const browser_bridge::server::Claims& claims,
                                      std::string_view path, const core::json::Value& body) {
  if (claims.service != "setlist" || claims.member) return core::fail(messages::no_access);
  if (path.starts_with("show/")) return show_route(services.peer, claims, path, body);
  if (path.starts_with("output/samples_")) return sample_route(services, claims, path, body);
  // A body of another form falls through to the same refusal as an unknown path.
  if (path == "library/exchange" && is_exchange_body(body)) return library_exchange(services, claims, body);
  return core::fail(messages::no_access);
}

}  // namespace app::bridge_routes
