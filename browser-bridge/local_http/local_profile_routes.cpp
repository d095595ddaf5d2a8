#include "browser-bridge/local_http/local_profile_routes.hpp"

#include <memory>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/connection_check.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;
using core::json::Value;

// A setlist ticket's member is the library role; a mixer's names a person.
bool personal_link(const server::LocalClaims& claims) {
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
  auto checked = [&]() -> core::Result<std::pair<server::VerifiedTicket, server::Claims>> {
    CORE_TRY(auto state, server::lock_state(bridge.state));
    CORE_TRY(auto ticket, server::verify_ticket(session->ticket, state->identity, now));
    CORE_TRY(auto claims, server::verify_local_access(session->ticket, state->identity, now));
    return std::pair{std::move(ticket), std::move(claims)};
  }();
  if (!checked) return core::unexpected(error_reply(401, checked.error().message));
  auto& [ticket, claims] = checked.value();
  if (auto open = server::check_web_connection(bridge, claims, session->key, now); !open)
    return core::unexpected(error_reply(401, open.error().message));
  return Served{std::move(session).value(), std::move(ticket), std::move(claims)};
}

// The same session as before the app's work, or the 401 that drops its result.
std::optional<Response> session_changed(server::BridgeShared& bridge, const Headers& headers,
                                        const LocalSession& before, const server::Claims& claims) {
  const auto now = bridge.clock();
  if (auto open = server::check_web_connection(bridge, claims, before.key, now); !open)
    return error_reply(401, open.error().message);
  const auto after = authenticate_session(bridge, headers, now);
  if (!after || after->key != before.key || after->claims.id != before.claims.id ||
      after->claims.issuer != before.claims.issuer || after->ticket.payload != before.ticket.payload)
    return error_reply(401, messages::local_session_replaced);
  return std::nullopt;
}

using Finish = std::function<Response(std::optional<core::Result<Value>>)>;

// What the connection does with the app's result: drops it when the session
// changed meanwhile, else answers `aborted` for a failed task, the app's
// message, or `reply` of its value.
Finish after_app(server::BridgeShared& bridge, const Headers& headers, std::shared_ptr<Served> state,
                 std::string_view aborted, Response (*reply)(const Value&)) {
  return [&bridge, headers = Headers(headers), state, aborted, reply](std::optional<core::Result<Value>> result) {
    if (auto changed = session_changed(bridge, headers, state->session, state->claims)) return std::move(*changed);
    if (!result) return error_reply(502, aborted);
    if (!*result) return error_reply(502, result->error().message);
    return reply(**result);
  };
}

constexpr std::size_t most_lan_profile_body = 307'200;
constexpr std::string_view lan_profile_protocol = "divadi-member-profile-lan-1";

Response exchange_reply(const Value& answer) { return json_reply(200, answer); }

// A mixer link's snapshot must be its own member's, by protocol, namespace
// and member in that order.
bool snapshot_of_session(const Value& snapshot, const server::LocalClaims& claims) {
  const auto* protocol = core::json::text_member(snapshot, "protocol");
  const auto* namespace_name = core::json::text_member(snapshot, "namespace");
  const auto* member = core::json::text_member(snapshot, "member");
  return protocol != nullptr && *protocol == lan_profile_protocol && namespace_name != nullptr &&
         *namespace_name == claims.namespace_ && member != nullptr && *member == claims.member;
}

core::Expected<Value, Response> profile_request(http::verb method, const Headers& headers, std::string_view body) {
  const auto if_match = headers.find(http::field::if_match);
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

}  // namespace

Response profile_reply(const Value& reply) {
  const auto status = reply.find("status");
  const bool usable = status != reply.end() &&
                      core::json::number_kind(*status) == core::json::NumberKind::unsigned_integer &&
                      status->get<std::uint64_t>() >= 100 && status->get<std::uint64_t>() <= 999;
  const auto value = reply.find("value");
  Value body;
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
  if (method != http::verb::get && method != http::verb::put) return error_reply(405, messages::profile_method_other);
  auto request = profile_request(method, headers, body);
  if (!request) return request.take_error();

  auto state = std::make_shared<Served>(std::move(served).value());
  auto call = [hooks = bridge.hooks, state, request = std::move(request).value()]() {
    return hooks->member_profile(state->claims, server::ProfileRequest{state->ticket, request});
  };
  return AppWork{std::move(call), after_app(bridge, headers, state, messages::profile_request_aborted, profile_reply)};
}

core::Result<Value> read_snapshot_body(std::string_view body) {
  auto document = core::json::read_document(body, body.size());
  if (!document) return core::fail(messages::profile_shape);
  const auto& value = document->value;
  if (!value.is_object() || value.size() != 1 || !value.contains("snapshot") || document->notes.duplicate_in(value))
    return core::fail(messages::profile_shape);
  return value.at("snapshot");
}

Handled member_profile_lan(server::BridgeShared& bridge, const Headers& headers, std::string_view body,
                           std::uint64_t now) {
  if (const auto guarded = guard_request(bridge, headers, true, now); !guarded)
    return error_reply(403, guarded.error().message);
  auto served = served_session(bridge, headers, now);
  if (!served) return served.take_error();
  const auto& claims = served->session.claims;
  if (!personal_link(claims)) return error_reply(403, messages::personal_link_required);
  if (body.size() > most_lan_profile_body) return error_reply(413, messages::profile_too_large);
  auto snapshot = read_snapshot_body(body);
  if (!snapshot) return error_reply(400, snapshot.error().message);
  if (!snapshot->is_null() && !snapshot->is_object()) return error_reply(400, messages::snapshot_invalid);
  if (claims.service == "mix" && !snapshot->is_null() && !snapshot_of_session(*snapshot, claims))
    return error_reply(403, messages::snapshot_other_member);

  auto state = std::make_shared<Served>(std::move(served).value());
  auto call = [hooks = bridge.hooks, state, request = Value{{"snapshot", std::move(snapshot).value()}}]() {
    return hooks->profile_snapshot(state->claims, std::optional<server::VerifiedTicket>(state->ticket), request);
  };
  return AppWork{std::move(call), after_app(bridge, headers, state, messages::profile_exchange_interrupted, exchange_reply)};
}

}  // namespace browser_bridge::local_http
