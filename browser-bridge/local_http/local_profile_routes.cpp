/*
 * Checks a profile request on the connection's thread, then splits the rest into a call for the
 * pool and a finish step for the connection's thread. Both handlers go through guard, session,
 * personal link and request shape in that order, and a failure is answered at once as a Response.
 * When all pass, the checked session moves into a shared Served that both halves of the AppWork
 * hold. The finish step checks the session again before it releases the app's result, since a
 * logout or a new session may have come in between.
 */
#include "browser-bridge/local_http/local_profile_routes.hpp"

#include <memory>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/connection_check.hpp"
#include "browser-bridge/server/lan_snapshot.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;
using core::json::Value;

// A setlist ticket's member is the library role; a mixer's names a person.
bool personal_link(const server::LocalClaims& claims) {
  // The writable flag counts in opposite ways: a setlist link qualifies when it is read-only, a
  // mix link when it may write and names a member. A writable mix link with an empty member is
  // refused.
  return (claims.service == setlist_service && !claims.writable) ||
         (claims.service == "mix" && claims.writable && !claims.member.empty());
}

// The session a request is served under, checked afresh.
struct Served {
  LocalSession session;
  server::VerifiedTicket ticket;
  server::Claims claims;
};

core::Expected<Served, Response> served_session(server::BridgeShared& bridge, const Headers& headers,
                                                std::uint64_t now) {
  auto session = authenticate_session(bridge, headers, now);
  if (!session) return core::unexpected(error_reply(401, session.error().message));
  // The lambda bounds the state lock: ticket and claims are verified against one and the same
  // identity, and the lock is released before check_web_connection runs.
  auto checked = [&]() -> core::Result<std::pair<server::VerifiedTicket, server::Claims>> {
    CORE_TRY(auto state, server::lock_state(bridge.state));
    CORE_TRY(auto ticket, server::verify_ticket(session->ticket, state->identity, now));
    CORE_TRY(auto claims, server::verify_local_access(session->ticket, state->identity, now));
    return std::pair{std::move(ticket), std::move(claims)};
  }();
  if (!checked) return core::unexpected(error_reply(401, checked.error().message));
  auto& [ticket, claims] = checked.value();
  // This check also gets the session's key, unlike the one after the app's work.
  if (auto open = server::check_web_connection(bridge, claims, session->key, now); !open)
    return core::unexpected(error_reply(401, open.error().message));
  return Served{std::move(session).value(), std::move(ticket), std::move(claims)};
}

// The same session as before the app's work, or the 401 that drops its
// result. The bridge and the grant come first; a session that is gone
// (logged out, replaced) is then told as such, not as a stopped bridge.
std::optional<Response> session_changed(server::BridgeShared& bridge, const Headers& headers,
                                        const LocalSession& before, const server::Claims& claims) {
  // Read afresh, because the work may have taken long enough for the ticket or session to run out.
  const auto now = bridge.clock();
  // No key is passed, so a session that has ended is left to the comparison below, which has its
  // own message for it.
  if (auto open = server::check_web_connection(bridge, claims, std::nullopt, now); !open)
    return error_reply(401, open.error().message);
  const auto after = authenticate_session(bridge, headers, now);
  // A valid session is not enough: the cookie may by now belong to another one. Key, claim id,
  // issuer and ticket payload must all match, or one member's result could reach another.
  if (!after || after->key != before.key || after->claims.id != before.claims.id ||
      after->claims.issuer != before.claims.issuer || after->ticket.payload != before.ticket.payload)
    return error_reply(401, messages::local_session_replaced);
  return std::nullopt;
}

// Builds the JSON request for the app. The caller has already limited the method to GET and PUT,
// so whatever is not a GET is treated as a PUT here.
core::Expected<Value, Response> profile_request(http::verb method, const Headers& headers, std::string_view body) {
  const auto if_match = headers.find(http::field::if_match);
  // Checked for a GET too, although only a PUT passes the value on.
  if (if_match != headers.end() && !visible_header_text(if_match->value()))
    return core::unexpected(error_reply(400, messages::profile_if_match));
  if (method == http::verb::get) {
    if (!body.empty()) return core::unexpected(error_reply(400, messages::profile_get_with_body));
    return Value{{"method", "GET"}};
  }
  auto parsed = core::json::read(body, body.size());
  if (!parsed) return core::unexpected(error_reply(400, messages::profile_data_invalid));
  Value request{{"method", "PUT"}, {"body", std::move(parsed).value()}};
  if (if_match != headers.end()) request["if_match"] = std::string(if_match->value());
  return request;
}

// The snapshot of a body of exactly one `snapshot` member, nothing after it.
core::Expected<Value, Response> read_snapshot_body(std::string_view body) {
  auto document = core::json::read_document(body, body.size());
  // Repeated keys are looked up in the reader's notes, separately from the member count. A body
  // such as {"snapshot":{},"x":1} fails on its size of 2.
  if (!document || !document->value.is_object() || document->notes.duplicate_in(document->value) ||
      document->value.size() != 1 || !document->value.contains("snapshot"))
    return core::unexpected(error_reply(400, messages::profile_shape));
  auto snapshot = std::move(document->value.at("snapshot"));
  // Null is a valid snapshot and passes on to the app; an array, string or number is refused.
  if (!snapshot.is_null() && !snapshot.is_object()) return core::unexpected(error_reply(400, messages::snapshot_invalid));
  return snapshot;
}

std::optional<std::string> member_of(const server::LocalClaims& claims) {
  if (claims.member.empty()) return std::nullopt;
  return claims.member;
}

// The app's work and its answer, once the session is checked again.
AppWork app_work(server::BridgeShared& bridge, const Headers& headers, std::shared_ptr<Served> state,
                 std::function<core::Result<Value>(server::BridgeHooks&, const Served&)> call,
                 std::function<Response(std::optional<core::Result<Value>>)> answer) {
  // Runs on a pool thread, possibly after the connection has gone, so it holds its own hooks and
  // state and refers to nothing in the bridge or the request.
  auto run = [hooks = bridge.hooks, state, call = std::move(call)]() { return call(*hooks, *state); };
  // The bridge is held by reference: the connection calls finish only while it is alive itself,
  // and its run owns the bridge. The headers are copied, as this runs after the handler has
  // returned.
  auto finish = [&bridge, headers = Headers(headers), state,
                 answer = std::move(answer)](std::optional<core::Result<Value>> result) {
    // Comes before any look at the result, so a changed session gets the 401 whether the work
    // succeeded or failed.
    if (auto changed = session_changed(bridge, headers, state->session, state->claims)) return std::move(*changed);
    return answer(std::move(result));
  };
  return AppWork{std::move(run), std::move(finish)};
}

}  // namespace

// Turns the app's reply into an HTTP answer. {"status":404,"value":{"error":"x"}} becomes a 404
// with that value as body; a status that is missing, a string, or outside 100 to 999 becomes 502,
// with the body still built from the reply.
Response profile_reply(const Value& reply) {
  const auto status = reply.find("status");
  const bool usable = status != reply.end() &&
                      core::json::number_kind(*status) == core::json::NumberKind::unsigned_integer &&
                      status->get<std::uint64_t>() >= 100 && status->get<std::uint64_t>() <= 999;
  const auto value = reply.find("value");
  Value body;
  // An offline reply is reshaped to `cached` and `error`, both present even when null, so the page
  // can show the cached profile beside the reason.
  if (const auto offline = reply.find("offline"); offline != reply.end() && offline->is_boolean() && *offline) {
    const auto cached = reply.find("cached");
    const bool has_error = value != reply.end() && value->is_object() && value->contains("error");
    body = Value{{"cached", cached != reply.end() ? *cached : Value(nullptr)},
                 {"error", has_error ? value->at("error") : Value(nullptr)}};
  } else if (value != reply.end()) {
    body = *value;
  } else {
    body = Value{{"error", messages::online_profile_answer_missing}};
  }
  return json_reply(usable ? static_cast<unsigned>(status->get<std::uint64_t>()) : 502, body);
}

Handled member_profile(server::BridgeShared& bridge, http::verb method, const Headers& headers, std::string_view body,
                       std::uint64_t now) {
  // Browsers send no Origin with a page's own GET, so only a write must carry
  // it; another site's read carries no session (its cookie is SameSite=Strict).
  const bool writes = method != http::verb::get && method != http::verb::head;
  if (const auto guarded = guard_request(bridge, headers, writes, now); !guarded)
    return error_reply(403, guarded.error().message);
  auto served = served_session(bridge, headers, now);
  if (!served) return served.take_error();
  if (!personal_link(served->session.claims)) return error_reply(403, messages::personal_link_required);
  // A HEAD ends here as well: it needs no Origin above, but it is not a method of this route.
  if (method != http::verb::get && method != http::verb::put) return error_reply(405, messages::profile_method_other);
  auto request = profile_request(method, headers, body);
  if (!request) return request.take_error();

  // Moves the session out of `served`, which must not be read after this.
  auto state = std::make_shared<Served>(std::move(served).value());
  auto call = [request = std::move(request).value()](server::BridgeHooks& hooks, const Served& served) {
    return hooks.member_profile(served.claims, server::ProfileRequest{served.ticket, request});
  };
  return app_work(bridge, headers, std::move(state), std::move(call), [](std::optional<core::Result<Value>> result) {
    // No result at all means the task threw or was never accepted by the pool; a result holding an
    // error is the app's own refusal and keeps its message.
    if (!result) return error_reply(502, messages::profile_request_aborted);
    if (!*result) return error_reply(502, result->error().message);
    return profile_reply(**result);
  });
}

Handled member_profile_lan(server::BridgeShared& bridge, const Headers& headers, std::string_view body,
                           std::uint64_t now) {
  // The Origin is required whatever the method, unlike in member_profile.
  if (const auto guarded = guard_request(bridge, headers, true, now); !guarded)
    return error_reply(403, guarded.error().message);
  auto served = served_session(bridge, headers, now);
  if (!served) return served.take_error();
  // Refers into `served`, so it is valid only until the move into the shared state below.
  const auto& claims = served->session.claims;
  if (!personal_link(claims)) return error_reply(403, messages::personal_link_required);
  if (body.size() > server::most_lan_profile_body) return error_reply(413, messages::profile_too_large);
  auto snapshot = read_snapshot_body(body);
  if (!snapshot) return snapshot.take_error();
  // A mix link names a person, so a snapshot it brings must be of that member and namespace. Null
  // carries no member to compare, and a setlist link's member is a role, so neither is checked
  // here.
  if (claims.service == "mix" && !snapshot->is_null() &&
      !server::snapshot_of_member(*snapshot, claims.namespace_, member_of(claims)))
    return error_reply(403, messages::snapshot_other_member);

  auto state = std::make_shared<Served>(std::move(served).value());
  // Wraps the snapshot anew, so the app gets an object with that one member and none of the
  // original body text.
  auto call = [request = Value{{"snapshot", std::move(snapshot).value()}}](server::BridgeHooks& hooks,
                                                                          const Served& served) {
    return hooks.profile_snapshot(served.claims, served.ticket, request);
  };
  return app_work(bridge, headers, std::move(state), std::move(call), [](std::optional<core::Result<Value>> result) {
    if (!result) return error_reply(502, messages::profile_exchange_interrupted);
    if (!*result) return error_reply(502, result->error().message);
    return json_reply(200, **result);
  });
}

}  // namespace browser_bridge::local_http
