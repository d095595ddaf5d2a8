/*
 * Sorts a request by its path and turns it into either a finished reply or an `AppCall` for the
 * pool, and later turns the call's result into the reply text. `dispatch_request` checks path and
 * body once, and the handlers rely on that. `finish_call` is the second half: it takes the same
 * `CallKind` that the dispatch gave out. A failed result from a handler or from `finish_call`
 * itself ends the session; `refusal_text` and a failed app result reach the browser as replies.
 */
#include "browser-bridge/server/session_requests.hpp"

#include "browser-bridge/server/access_issuing.hpp"
#include "browser-bridge/server/connection_check.hpp"
#include "browser-bridge/server/lan_snapshot.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/session_request_log.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "browser-bridge/stream/send_event.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::server {
namespace {

using core::fail;
using core::json::Value;

// Compared with the whole reply text in bytes, endpoints and id included; exactly this size still
// passes.
constexpr std::size_t most_cloud_profile_reply = 524'288;

// Copies the identity so that tickets and profile requests are verified without the state lock.
core::Result<Identity> identity_copy(BridgeShared& bridge) {
  CORE_TRY(auto state, lock_state(bridge.state));
  return state->identity;
}

core::Result<void> check(const RequestScope& scope) {
  return check_web_connection(scope.bridge, scope.claims, scope.local_key, scope.bridge.clock());
}

// The band's endpoints for a reply; of the identity only the two texts the
// look-up needs are copied.
core::Result<Value> band_endpoints(const RequestScope& scope) {
  std::string root;
  std::string namespace_;
  {
    // The inner block ends the lock before `list_band_endpoints` is called with the bridge.
    CORE_TRY(auto state, lock_state(scope.bridge.state));
    const auto& bundle = state->identity.bundle;
    if (!bundle) return fail(messages::bridge_not_arranged);
    root = bundle->root_hash;
    namespace_ = bundle->namespace_;
  }
  CORE_TRY(const auto endpoints, list_band_endpoints(scope.bridge, root, namespace_, scope.claims.service));
  return endpoint_to_json(endpoints);
}

// The app's activity record waits for its command gate, which a running
// command holds: the stamp goes to the pool like a route.
core::Result<Dispatched> touch(const RequestScope& scope) {
  { CORE_TRY(auto app, lock_state(scope.bridge.app)); }
  // The answer does not depend on what the stamp returned.
  AppCall call = [](BridgeHooks& hooks) -> core::Result<Value> {
    (void)hooks.touch_activity();
    return Value{{"sleeping", false}};
  };
  // The reply is not stored: a repeated id gets the "al verwerkt" refusal rather than a second
  // stamp.
  return Dispatched{{}, false, std::move(call), CallKind::touch};
}

// The device name of the grant, none for a local session or a grant no
// longer listed.
core::Result<std::optional<std::string>> issued_name(const RequestScope& scope) {
  CORE_TRY(auto state, lock_state(scope.bridge.state));
  const auto it = state->issued.find(scope.claims.id);
  if (scope.local_key || it == state->issued.end()) return std::optional<std::string>();
  return std::optional(it->second.name);
}

core::Result<Dispatched> assistant(const RequestScope& scope, const Value& message, const std::string& id) {
  const auto context = message.find("context");
  // A null context counts as none.
  if (context != message.end() && !context->is_null())
    return Dispatched{refusal_text(id, messages::assistant_context_in_body)};
  CORE_TRY(const auto name, issued_name(scope));
  // Neither `at` can throw for a missing member, as `dispatch_request` has found both path and
  // body.
  const auto& body = message.at("body");
  std::shared_ptr<stream::StreamSender> sender;
  // Without stream ends the hook gets an empty pointer. The request id doubles as the stream's
  // name, which the "accepted" reply gives back.
  if (scope.stream) sender = std::make_shared<stream::StreamSender>(id, scope.stream->closed, scope.stream->channel);
  auto admitted = scope.bridge.hooks->assistant_request(scope.claims, name, message.at("path").get<std::string>(),
                                                        body, std::move(sender));
  // The hook's refusal is a reply, whereas a failed name look-up above ends the session.
  if (!admitted) return Dispatched{refusal_text(id, admitted.error().message)};
  return Dispatched{reply_text(id, Value{{"accepted", true}, {"stream", id}})};
}

// The snapshot must be present but may be null: {"snapshot":null} passes, while a ticket alone or
// one extra key does not.
bool only_ticket_and_snapshot(const Value& body) {
  for (const auto& [key, value] : body.items())
    if (key != "ticket" && key != "snapshot") return false;
  return body.contains("snapshot");
}

core::Result<void> check_mix_snapshot(const Claims& claims, const Value& snapshot) {
  // Applies to mix links with an actual snapshot; null carries no member to compare.
  if (claims.service != "mix" || snapshot.is_null()) return {};
  if (!snapshot_of_member(snapshot, claims.namespace_, claims.member)) return fail(messages::snapshot_other_member);
  return {};
}

// The ticket a setlist link's snapshot exchange goes with.
core::Result<VerifiedTicket> setlist_ticket(const RequestScope& scope, const Value& body) {
  const auto& claims = scope.claims;
  // The link itself must have neither a member nor the right to write; the ticket is held to the
  // same below.
  if (claims.writable || claims.member) return fail(messages::setlist_profile_personal);
  if (!body.contains("ticket")) return fail(messages::local_ticket_missing);
  auto ticket = local_access_from_json(body.at("ticket"));
  if (!ticket) return fail(messages::local_ticket_invalid);
  CORE_TRY(const auto identity, identity_copy(scope.bridge));
  CORE_TRY(auto verified, verify_ticket(*ticket, identity, scope.bridge.clock()));
  const auto& own = verified.claims();
  // A validly issued ticket is not enough: it must name the same browser, service, namespace and
  // issuer as this link.
  if (own.browser != claims.browser || own.service != claims.service || own.namespace_ != claims.namespace_ ||
      own.issuer != claims.issuer || own.member || own.writable)
    return fail(messages::ticket_other_link);
  return verified;
}

core::Result<Dispatched> lan_profile(const RequestScope& scope, const Value& body) {
  if (!only_ticket_and_snapshot(body)) return fail(messages::profile_shape);
  // Measured on the canonical text, so spacing in the message as sent does not count.
  if (core::json::canonical_text(body).size() > most_lan_profile_body) return fail(messages::profile_too_large);
  const auto& snapshot = body.at("snapshot");
  CORE_CHECK(check_mix_snapshot(scope.claims, snapshot));
  if (!snapshot.is_null() && !snapshot.is_object()) return fail(messages::snapshot_invalid);
  std::optional<VerifiedTicket> ticket;
  if (scope.claims.service == "setlist") {
    CORE_TRY(ticket, setlist_ticket(scope, body));
  } else if (scope.claims.service == "mix") {
    // The reverse of a setlist link: no ticket, and the link must be writable and have a member.
    if (body.contains("ticket") || !scope.claims.writable || !scope.claims.member)
      return fail(messages::mix_profile_own_member);
  } else {
    return fail(messages::no_profile_exchange);
  }
  // Captures its own copies, because the call runs on the pool after the scope and the message are
  // gone.
  AppCall call = [claims = scope.claims, ticket = std::move(ticket), request = Value{{"snapshot", snapshot}}](
                     BridgeHooks& hooks) { return hooks.profile_snapshot(claims, ticket, request); };
  return Dispatched{{}, true, std::move(call), CallKind::lan_profile};
}

core::Result<Dispatched> cloud_profile(const RequestScope& scope, const Value& body) {
  CORE_TRY(const auto identity, identity_copy(scope.bridge));
  CORE_TRY(auto request, handle_profile_request(identity, scope.claims, body, scope.bridge.clock()));
  // Checked again once the request has been accepted, just before the call is prepared;
  // `finish_call` checks a third time when the answer is there.
  CORE_CHECK(check(scope));
  AppCall call = [claims = scope.claims, request = std::move(request)](BridgeHooks& hooks) {
    return hooks.member_profile(claims, request);
  };
  return Dispatched{{}, true, std::move(call), CallKind::cloud_profile};
}

// The body moves into the call: a library exchange can be megabytes.
Dispatched route(const RequestScope& scope, Value message) {
  // Points into `message`. Only the body is moved out below, so the text is still whole when the
  // capture copies it.
  const auto* context = core::json::text_member(message, "context");
  AppCall call = [claims = scope.claims, path = message.at("path").get<std::string>(),
                  body = std::move(message.at("body")),
                  context = context ? std::optional(*context) : std::nullopt](BridgeHooks& hooks) {
    return hooks.route(claims, path, body, context);
  };
  return Dispatched{{}, true, std::move(call), CallKind::route};
}

// Used when a call gave no result at all. The switch has no default, so a compiler can warn about
// a new kind; the last return covers values outside the enumeration.
std::string_view interrupted_text(CallKind kind) {
  switch (kind) {
    case CallKind::lan_profile: return messages::profile_exchange_interrupted;
    case CallKind::cloud_profile: return messages::profile_request_interrupted;
    case CallKind::touch:
    case CallKind::route: return messages::route_interrupted;
  }
  return messages::route_interrupted;
}

}  // namespace

core::Result<Dispatched> dispatch_request(const RequestScope& scope, Value message, const std::string& id) {
  const auto* path = core::json::text_member(message, "path");
  // A path of 79 bytes passes, one of 80 is refused.
  if (path == nullptr || path->size() >= path_limit) return fail(messages::function_missing);
  const auto body = message.find("body");
  if (body == message.end() || !body->is_object()) return fail(messages::body_not_object);
  if (*path == "activity/touch") return touch(scope);
  // Matches the prefix alone; which assistant paths exist is left to the hook.
  if (path->starts_with("mirl/")) return assistant(scope, message, id);
  if (*path == "member-profile/lan") return lan_profile(scope, *body);
  if (*path == "member-profile/cloud") return cloud_profile(scope, *body);
  // The message may be moved only in this last branch, since `path` and `body` point into it. Any
  // path not named above comes here, so an unknown one is for `hooks.route` to judge.
  return route(scope, std::move(message));
}

core::Result<std::string> finish_call(const RequestScope& scope, CallKind kind, const std::string& id,
                                      std::optional<core::Result<Value>> result) {
  // No result at all ends the session. A result that holds an error is something else: it becomes
  // a reply with "ok" false and the session goes on.
  if (!result) return fail(interrupted_text(kind));
  // Leaves before the endpoints are looked up, so this reply has none.
  if (kind == CallKind::touch) return reply_text(id, *result);
  // The link may have changed while the app worked, so a profile is withheld if the check fails
  // now.
  if (kind != CallKind::route) CORE_CHECK(check(scope));
  // Looked up after the call, so the reply carries the endpoints as they are when it is written.
  CORE_TRY(const auto endpoints, band_endpoints(scope));
  auto text = reply_text(id, *result, &endpoints);
  // The oversized text is dropped and a short refusal without endpoints takes its place.
  if (kind == CallKind::cloud_profile && text.size() > most_cloud_profile_reply)
    return refusal_text(id, messages::profile_answer_too_large);
  return text;
}

}  // namespace browser_bridge::server
