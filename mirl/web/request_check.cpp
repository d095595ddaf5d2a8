/*
 * Decides whether a browser's request body fits its route, giving back nothing or the message of
 * the first failed test. check_web_request measures the body, then picks the shape test by route
 * name; turn bodies go on to check_turn, which picks again by the members present. The shape tests
 * combine keys_only, which refuses surplus members, with text_of, whose pointer is tested before
 * use. All of it works on the arguments alone and keeps no state.
 */
#include "mirl/web/request_check.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/json/canonical.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/shapes.hpp"

namespace mirl::web {
namespace {

using core::json::Value;
namespace utf8 = core::text::utf8;

// Refuses unknown names but says nothing of absent ones: {} passes for any list, so callers must
// test the members they need themselves.
bool keys_only(const Value& body, std::initializer_list<std::string_view> names) {
  if (!body.is_object()) return false;
  return std::all_of(body.items().begin(), body.items().end(), [&](const auto& item) {
    return std::find(names.begin(), names.end(), item.key()) != names.end();
  });
}

const std::string* text_of(const Value& body, std::string_view name) { return core::json::text_member(body, name); }

bool is_proposal(const Value& body) {
  const auto* id = text_of(body, "tool_use_id");
  // The id must be 1 to 128 ASCII letters, digits, hyphens or underscores; "a.b" fails on the dot.
  return keys_only(body, {"tool_use_id"}) && id && !id->empty() && id->size() <= 128 &&
         std::all_of(id->begin(), id->end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
         });
}

bool is_ticket(const Value& body) {
  const auto* ticket = text_of(body, "ticket");
  return keys_only(body, {"ticket"}) && ticket && is_uuid_text(*ticket);
}

bool is_context(const Value& context) {
  if (!keys_only(context, {"version", "screen", "local_time"})) return false;
  // Each of the three members may be missing, but one that is present must be a text within the 0
  // to 60 limit; a number or null fails on the pointer test.
  return std::all_of(context.begin(), context.end(), [](const Value& v) {
    const auto* text = v.get_ptr<const std::string*>();
    return text && core::text::valid_text(*text, 0, 60);
  });
}

bool is_tool_result(const Value& item) {
  if (!keys_only(item, {"tool_use_id", "content", "is_error"})) return false;
  const auto* id = text_of(item, "tool_use_id");
  const auto* content = text_of(item, "content");
  const auto error = item.find("is_error");
  // The content may be empty, and its limit counts Unicode scalars, not bytes: 32,000 two-byte
  // characters still pass here.
  return id && core::text::valid_text(*id, 1, 200) && content && utf8::count_scalars(*content) <= 32'000 &&
         (error == item.end() || error->is_boolean());
}

std::optional<std::string> check_new_message(const Value& body) {
  const auto* message = text_of(body, "message");
  // Blank text is refused like a missing one; 8,000 scalars pass and 8,001 do not.
  if (!keys_only(body, {"message", "context"}) || !message || core::text::unicode::is_blank(*message) ||
      utf8::count_scalars(*message) > 8'000)
    return std::string(messages::message_empty_or_long);
  if (const auto context = body.find("context"); context != body.end() && !is_context(*context))
    return std::string(messages::invalid_context);
  return std::nullopt;
}

bool is_tool_results(const Value& body) {
  if (!keys_only(body, {"tool_results", "continue"})) return false;
  if (const auto more = body.find("continue"); more != body.end() && !more->is_boolean()) return false;
  const auto results = body.find("tool_results");
  // `results` is used without a test for the end, so the caller must have seen that `tool_results`
  // is there, as check_turn does. An empty array passes, 21 results do not.
  return results->is_array() && results->size() <= 20 && std::all_of(results->begin(), results->end(), is_tool_result);
}

std::optional<std::string> check_turn(const Value& body) {
  // `message` is looked for first, so a body with both `message` and `tool_results` goes to
  // check_new_message and fails there on the surplus member.
  if (body.is_object() && body.contains("message")) return check_new_message(body);
  if (body.is_object() && body.contains("tool_results")) {
    if (is_tool_results(body)) return std::nullopt;
    return std::string(messages::invalid_tool_results);
  }
  // The whole object is compared, so {"stop": false}, or a stop with another member beside it,
  // falls through to the refusal.
  if (body == Value{{"stop", true}} || body == Value{{"retry", true}}) return std::nullopt;
  return std::string(messages::invalid_turn);
}

std::optional<std::string> refuse_unless(bool accepted, std::string_view message) {
  if (accepted) return std::nullopt;
  return std::string(message);
}

}  // namespace

std::optional<std::string> check_web_request(std::string_view route, const Value& body) {
  if (core::json::canonical_text(body).size() > web_request_limit) return std::string(messages::too_much_at_once);
  // An empty array or null is not an empty object and is refused on the routes that expect no
  // data.
  const bool empty_object = body.is_object() && body.empty();
  if (route == "mirl/open" || route == "mirl/view" || route == "mirl/status" || route == "mirl/forget")
    return refuse_unless(empty_object, messages::expects_no_data);
  if (route == "mirl/evening") return refuse_unless(empty_object, messages::no_extra_data);
  if (route == "mirl/turn") return check_turn(body);
  if (route == "mirl/help-prepare" || route == "mirl/agenda-prepare")
    return refuse_unless(is_proposal(body), messages::invalid_proposal);
  if (route == "mirl/help-execute" || route == "mirl/agenda-execute")
    return refuse_unless(is_ticket(body), messages::invalid_ticket);
  return std::string(messages::route_not_allowed);
}

}  // namespace mirl::web
