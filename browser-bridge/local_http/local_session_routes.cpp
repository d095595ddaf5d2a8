#include "browser-bridge/local_http/local_session_routes.hpp"

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;
using core::json::Value;

// A setlist ticket's member is the library role, no person: pages see none.
Value member_value(const server::LocalClaims& claims) {
  return claims.service == setlist_service ? Value(nullptr) : Value(claims.member);
}

Response with_cookie(Response response, const std::string& cookie) {
  response.set(http::field::set_cookie, cookie);
  return response;
}

}  // namespace

Response session_opening(server::BridgeShared& bridge, const Headers& headers, const server::LocalAccess& ticket,
                         std::uint64_t now) {
  if (const auto guarded = guard_request(bridge, headers, true, now); !guarded)
    return error_reply(403, guarded.error().message);
  const auto cookie = open_session(bridge, ticket, now);
  if (!cookie) return error_reply(403, cookie.error().message);
  // The store took the ticket only once its claims were read.
  const auto claims = server::parse_local_claims(ticket.payload).value();
  return with_cookie(json_reply(200, {{"authenticated", true},
                                      {"member", member_value(claims)},
                                      {"ready", true},
                                      {"service", claims.service},
                                      {"writable", claims.writable}}),
                     *cookie);
}

Response status(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now) {
  if (const auto guarded = guard_request(bridge, headers, false, now); !guarded)
    return error_reply(403, guarded.error().message);
  Value answer;
  {
    auto state = server::lock_state(bridge.state);
    if (!state) return error_reply(503, state.error().message);
    const auto& identity = (*state)->identity;
    if (!identity.bundle) return error_reply(503, messages::bridge_not_arranged);
    answer = {{"authenticated", false},
              {"id", identity.id},
              {"namespace", identity.bundle->namespace_},
              {"protocol", local_browser_protocol},
              {"ready", true},
              {"root", identity.bundle->root_hash},
              {"service", identity.service}};
  }
  // After the state lock is released: the session check takes it again.
  if (const auto session = session_claims(bridge, headers, now)) {
    answer["authenticated"] = true;
    answer["member"] = member_value(session->claims);
    answer["writable"] = session->claims.writable;
  }
  return json_reply(200, answer);
}

Response logout(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now) {
  if (const auto guarded = guard_request(bridge, headers, true, now); !guarded)
    return error_reply(403, guarded.error().message);
  const auto cleared = end_session(bridge, headers, now);
  if (!cleared) return error_reply(503, cleared.error().message);
  return with_cookie(json_reply(200, {{"authenticated", false}, {"ready", true}}), *cleared);
}

}  // namespace browser_bridge::local_http
