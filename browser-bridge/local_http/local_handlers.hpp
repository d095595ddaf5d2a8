#pragma once
// The local API's handlers behind the router: one answer per request, from
// the route, the request's line and headers and, for the routes that take
// one, its JSON body as the body reader gave it. Runs on the local API's
// thread; the guard and the session checks take the bridge's locks
// themselves.

#include <string_view>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/local_routes.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "core/json/reader.hpp"
#include "platform/http/request_reader.hpp"

namespace browser_bridge::local_http {

[[nodiscard]] Response handle_request(server::BridgeShared& bridge, LocalRoute route,
                                      const platform::http::RequestReader::Request& request,
                                      const core::json::Document* body);

}  // namespace browser_bridge::local_http
