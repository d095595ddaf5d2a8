/*
 * Decides whether a JSON value is an acceptable onboarding request, giving every refusal the same
 * message.
 */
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

core::Result<void> parse_request(const Value& body) {
  // Exactly two members, with "input" and "op" both demanded below, shut out any further member.
  if (!body.is_object() || body.size() != 2) return fail(messages::request_invalid);
  const auto input = body.find("input");
  if (input == body.end() || !input->is_object()) return fail(messages::request_invalid);
  // The limit counts the canonical text, not the text as received: 48000 bytes pass, 48001 do not.
  if (core::json::canonical_text(body).size() > max_request_bytes) return fail(messages::request_invalid);
  const std::string* op = core::json::text_member(body, "op");
  // A null `op` must be caught before it is dereferenced in the search.
  if (op == nullptr || std::find(ops.begin(), ops.end(), *op) == ops.end()) return fail(messages::request_invalid);
  return core::ok();
}

}  // namespace browser_bridge::onboarding_local
