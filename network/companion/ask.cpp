/*
 * Asks a running sibling app a question or activates it, over one loopback connection per call.
 * Both calls check the app's entry first, open a session with the key from that entry, set
 * time-outs, send one value and read one reply. A reply counts only when it names the expected
 * app; a refusal's own text is passed on as the error.
 */
#include "network/companion/ask.hpp"

#include <string>

#include "core/json/equal.hpp"
#include "network/companion/loopback.hpp"
#include "network/companion/messages.hpp"
#include "network/companion/server.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/session.hpp"

namespace network::companion {
namespace {

using core::json::Value;

std::string named(CompanionApp app, std::string_view text) {
  return std::string(display_name(app)) + std::string(text);
}

// The channel to the endpoint at `port`, or `unreachable` when no connection
// comes in time.
core::Result<wire::WireSession> open_to(std::uint16_t port, const EndpointKey& key, std::string unreachable) {
  auto socket = connect_loopback(port, connect_timeout);
  if (!socket) return core::fail(std::move(unreachable));
  return wire::open_session(std::move(*socket), key, true, wire::labels::companion);
}

// A refusal's text, when the reply is one.
const std::string* refusal_text(const Value& reply) {
  if (!reply.is_object()) return nullptr;
  const auto error = reply.find("error");
  // The pointer leads into `reply`, so it may be used only while that value lives.
  return error != reply.end() && error->is_string() ? &error->get_ref<const std::string&>() : nullptr;
}

}  // namespace

core::Result<Value> query_app(CompanionApp app, const CompanionQuery& query) {
  CORE_TRY(const auto entry, read_entry(app));
  // All of this is decided before a connection is made. The entry is read even earlier, so its
  // read error wins over a question that is not allowed.
  if (!query_allowed(app, query) || entry.app != app || entry.port == 0)
    return core::fail(std::string(messages::no_verified_link));
  CORE_TRY(auto session, open_to(entry.port, entry.key, named(app, messages::not_reachable)));
  const bool upload = std::holds_alternative<DiagnosticUpload>(query);
  // A diagnostic upload has its own time-out; every other query uses the one for questions.
  CORE_CHECK(wire::set_timeouts(session.socket(), upload ? upload_timeout_s : question_timeout_s));
  const Value canonical = query_to_value(query);
  const Value id = std::string(app_id(app));
  CORE_CHECK(wire::send_value(session, Value{{"app", id}, {"query", canonical}}));
  CORE_TRY(const Value reply, wire::receive_value(session));
  if (const auto* error = refusal_text(reply)) return core::fail(*error);
  if (reply.is_object()) {
    const auto from = reply.find("app");
    const auto asked = reply.find("query");
    const auto value = reply.find("value");
    // The reply must repeat both the app id and the question as sent, so an answer to another
    // question is not taken for this one. A null `value` counts as no answer.
    if (from != reply.end() && core::json::same_value(*from, id) && asked != reply.end() &&
        core::json::same_value(*asked, canonical) && value != reply.end() && !value->is_null())
      return *value;
  }
  return core::fail(named(app, messages::no_verified_answer));
}

core::Result<void> activate_app(CompanionApp app, const CompanionEntry& entry, bool open) {
  if (entry.app != app || entry.port == 0) return core::fail(std::string(messages::wrong_entry));
  CORE_TRY(auto session, open_to(entry.port, entry.key, std::string(messages::app_closed)));
  CORE_CHECK(wire::set_timeouts(session.socket(), activation_timeout_s));
  const Value id = std::string(app_id(app));
  CORE_CHECK(wire::send_value(session, Value{{open ? "open" : "wake", id}}));
  CORE_TRY(const Value reply, wire::receive_value(session));
  // The whole reply is compared: {"ready": "mixlane"} does not confirm an activation of the
  // recorder.
  if (core::json::same_value(reply, Value{{"ready", id}})) return core::ok();
  if (const auto* error = refusal_text(reply)) return core::fail(*error);
  return core::fail(std::string(messages::not_activated));
}

}  // namespace network::companion
