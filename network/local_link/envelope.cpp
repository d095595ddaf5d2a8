/*
 * Packs a result into a JSON object with either "value" or "error", and unpacks such an object
 * into a result again. Both directions measure size on the canonical text.
 */
#include "network/local_link/envelope.hpp"

#include "core/json/canonical.hpp"
#include "network/local_link/messages.hpp"

namespace network::local_link {

using core::json::Value;

const Value& ping_body() {
  static const Value ping = {{"op", "ping"}};
  return ping;
}

const Value& ping_answer() {
  static const Value ready = {{"ready", true}};
  return ready;
}

std::string reply_text(const core::Result<Value>& answer) {
  const Value reply = answer ? Value{{"value", *answer}} : Value{{"error", answer.error().message}};
  std::string text = core::json::canonical_text(reply);
  // Replaces the whole reply, because JSON cut off at the limit could not be parsed.
  if (text.size() > max_reply_bytes) return core::json::canonical_text(Value{{"error", messages::reply_too_large}});
  return text;
}

core::Result<Value> answer_of(const Value& reply, std::size_t limit) {
  if (core::json::canonical_text(reply).size() > limit) return core::fail(messages::reply_too_large);
  // An error text wins over a value. A reply with neither gives a default `Value`, not a failure.
  if (const std::string* error = core::json::text_member(reply, "error")) return core::fail(*error);
  if (reply.is_object() && reply.contains("value")) return reply["value"];
  return Value();
}

}  // namespace network::local_link
