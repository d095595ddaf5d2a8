/*
 * Decides whether a JSON body is an acceptable tool request. The check runs from cheap to
 * detailed: object, size limit, member names, then the shape that belongs to its `op`. The first
 * failure ends it, and each failure gives the same message.
 */
#include "mirl/local/tool_request.hpp"

#include "core/json/canonical.hpp"
#include "mirl/local/messages.hpp"

namespace mirl::local {
namespace {

using core::json::Value;

bool only_known_members(const Value& body) {
  for (const auto& [name, value] : body.items())
    if (name != "op" && name != "tool" && name != "input" && name != "ticket") return false;
  return true;
}

bool well_shaped(const Value& body) {
  const std::string* op = core::json::text_member(body, "op");
  if (op == nullptr) return false;
  // The exact count together with the three named members leaves no room for a fourth: a "read"
  // with `tool`, `input` and `ticket` has size 4 and is refused.
  if (*op == "read" || *op == "small" || *op == "prepare")
    return body.size() == 3 && core::json::text_member(body, "tool") != nullptr && body.contains("input") &&
           body["input"].is_object();
  const std::string* ticket = core::json::text_member(body, "ticket");
  return *op == "execute" && body.size() == 2 && ticket != nullptr && ticket->size() == ticket_bytes;
}

}  // namespace

bool is_profile_read(const Value& body) {
  const std::string* op = core::json::text_member(body, "op");
  const std::string* tool = core::json::text_member(body, "tool");
  return op != nullptr && tool != nullptr && *op == "read" && *tool == "mixlane_member_profile";
}

core::Result<void> check_tool_request(const Value& body) {
  if (!body.is_object()) return core::fail(messages::request_invalid);
  // The limit is chosen before the shape is checked, so is_profile_read must cope with a missing
  // or non-text `op` or `tool`; such a body gets the smaller limit.
  const std::size_t limit = is_profile_read(body) ? max_profile_request_bytes : max_request_bytes;
  if (core::json::canonical_text(body).size() > limit || !only_known_members(body) || !well_shaped(body))
    return core::fail(messages::request_invalid);
  return core::ok();
}

}  // namespace mirl::local
