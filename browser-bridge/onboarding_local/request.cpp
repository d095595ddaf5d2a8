#include "browser-bridge/onboarding_local/request.hpp"

#include <algorithm>
#include <array>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::fail;
using core::json::Value;

constexpr std::array<std::string_view, 7> ops = {"bridge",         "accept",         "revoke",         "identity",
                                                 "identity-check", "identity-adopt", "identity-change"};

}  // namespace

const Value& ping_body() {
  static const Value ping = {{"op", "ping"}};
  return ping;
}

core::Result<void> parse_request(const Value& body) {
  if (!body.is_object() || body.size() != 2) return fail(messages::request_invalid);
  const auto input = body.find("input");
  if (input == body.end() || !input->is_object()) return fail(messages::request_invalid);
  if (core::json::canonical_text(body).size() > max_request_bytes) return fail(messages::request_invalid);
  const std::string* op = core::json::text_member(body, "op");
  if (op == nullptr || std::find(ops.begin(), ops.end(), *op) == ops.end()) return fail(messages::request_invalid);
  return core::ok();
}

std::string reply_text(const core::Result<Value>& answer) {
  const Value reply = answer ? Value{{"value", *answer}} : Value{{"error", answer.error().message}};
  std::string text = core::json::canonical_text(reply);
  if (text.size() > max_reply_bytes) return core::json::canonical_text(Value{{"error", messages::reply_too_large}});
  return text;
}

core::Result<Value> answer_of(const Value& reply) {
  if (core::json::canonical_text(reply).size() > max_reply_bytes) return fail(messages::reply_too_large);
  if (const std::string* error = core::json::text_member(reply, "error")) return fail(*error);
  if (reply.is_object() && reply.contains("value")) return reply["value"];
  return Value();
}

}  // namespace browser_bridge::onboarding_local
