/*
 * Turns a service error value into what the browser is told and into the verdict whether the
 * conversation is lost; a value that is no object is accepted by both.
 */
#include "mirl/web/web_errors.hpp"

#include "mirl/web/messages.hpp"

namespace mirl::web {

using core::json::Value;

Value error_event_data(const Value& error) {
  const auto* text = core::json::text_member(error, "error");
  Value data{{"error", text ? *text : std::string(messages::not_reachable_short)}};
  if (!error.is_object()) return data;
  for (const auto* name : {"reason", "retry", "outdated", "expired", "not_configured", "status"})
    if (const auto it = error.find(name); it != error.end()) data[name] = *it;
  return data;
}

bool is_conversation_gone(const Value& error) {
  if (!error.is_object()) return false;
  const auto is_true = [&](const char* name) {
    const auto it = error.find(name);
    // The type is tested before the read, so the text "true" or the number 1 does not count.
    return it != error.end() && it->is_boolean() && it->get<bool>();
  };
  const auto status = error.find("status");
  const bool gone_status = status != error.end() && status->is_number_integer() && (*status == 404 || *status == 410);
  return is_true("outdated") || is_true("expired") || gone_status;
}

}  // namespace mirl::web
