#include "browser-bridge/local_http/local_session_routes.hpp"

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"
#include "core/json/object_text.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;
using core::json::Value;

// A setlist ticket's member is the library role, no person: pages see none.
bool member_shown(const server::LocalClaims& claims) { return claims.service != setlist_service; }

Value member_value(const server::LocalClaims& claims) {
  return member_shown(claims) ? Value(claims.member) : Value(nullptr);
}

// What the status names of the bridge, copied under the state lock.
struct BridgeNames {
  std::string id;
  std::string namespace_;
  std::string root;
  std::string service;
};

// Written straight into text, members in byte order of their keys: pages
// ask for the status often, and a JSON value built first costs several
// times the writing.
std::string status_text(const BridgeNames& names, const core::Result<SessionClaims>& session) {
  std::string out;
  core::json::ObjectText answer(out);
  answer.flag("authenticated", static_cast<bool>(session));
  answer.text("id", names.id);
  if (session) {
    if (member_shown(session->claims)) {
      answer.text("member", session->claims.member);
    } else {
      answer.member("member") += "null";
    }
  }
  answer.text("namespace", names.namespace_);
  answer.text("protocol", local_browser_protocol);
  answer.flag("ready", true);
  answer.text("root", names.root);
  answer.text("service", names.service);
  if (session) answer.flag("writable", session->claims.writable);
  answer.close();
  return out;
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
  BridgeNames names;
  {
    auto state = server::lock_state(bridge.state);
    if (!state) return error_reply(503, state.error().message);
    const auto& identity = (*state)->identity;
    if (!identity.bundle) return error_reply(503, messages::bridge_not_arranged);
    names = {identity.id, identity.bundle->namespace_, identity.bundle->root_hash, identity.service};
  }
  // After the state lock is released: the session check takes it again.
  return json_text_reply(200, status_text(names, session_claims(bridge, headers, now)));
}

Response logout(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now) {
  if (const auto guarded = guard_request(bridge, headers, true, now); !guarded)
    return error_reply(403, guarded.error().message);
  const auto cleared = end_session(bridge, headers, now);
  if (!cleared) return error_reply(503, cleared.error().message);
  return with_cookie(json_reply(200, {{"authenticated", false}, {"ready", true}}), *cleared);
}

}  // namespace browser_bridge::local_http
