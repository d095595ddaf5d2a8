/*
 * Turns a request object into a ProfileCall, or into the message of the first check that fails.
 * The object's shape comes first, then the method with its exact set of members, and for a PUT the
 * revision tag, the body's shape and its size. The size is measured on the same text that the call
 * carries. check_profile_identity is separate and looks only at the token and the member's length.
 */
#include "app/member_profile/profile_request.hpp"

#include <algorithm>

#include "app/member_profile/identity_checks.hpp"
#include "app/member_profile/messages.hpp"
#include "cloud/config.hpp"

namespace app::member_profile {
namespace {

using core::json::Value;

bool only_known_members(const Value& request) {
  for (const auto& [name, value] : request.items())
    if (name != "method" && name != "if_match" && name != "body") return false;
  return true;
}

// True for an empty text as well; check_if_match rules that out by length first.
bool is_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

core::Result<void> check_if_match(const std::string& tag) {
  // The length test comes first because a lone quote is both front and back of its text and would
  // pass as quoted.
  if (tag.size() < 2 || tag.front() != '"' || tag.back() != '"') return core::fail(messages::if_match_unquoted);
  // With the two quotes taken off, 3 to 22 bytes leave 1 to 20 digits. "12" passes with its 4
  // bytes, and an empty pair of quotes fails. The digits are not converted to a number.
  if (tag.size() < 3 || tag.size() > 22 || !is_digits(std::string_view(tag).substr(1, tag.size() - 2)))
    return core::fail(messages::if_match_invalid);
  return core::ok();
}

// Exactly two members, both found by name, leave no room for a third.
bool is_put_body(const Value& body) {
  if (!body.is_object() || body.size() != 2) return false;
  const auto* protocol = core::json::text_member(body, "protocol");
  const auto data = body.find("data");
  return protocol != nullptr && *protocol == profile_protocol && data != body.end() && data->is_object();
}

}  // namespace

core::Result<ProfileCall> check_profile_request(const Value& request) {
  if (!request.is_object() || !only_known_members(request)) return core::fail(messages::request_invalid);
  const auto* method = core::json::text_member(request, "method");
  if (method == nullptr) return core::fail(messages::method_missing);
  const auto* if_match = core::json::text_member(request, "if_match");
  // Only known names are left at this point, so the count settles the set: 1 is the method alone,
  // 3 is all of them.
  const bool get = *method == "GET" && request.size() == 1;
  const bool put = *method == "PUT" && request.size() == 3 && if_match != nullptr && request.contains("body");
  if (!get && !put) return core::fail(messages::only_get_and_put);
  if (get) return ProfileCall{};
  CORE_CHECK(check_if_match(*if_match));
  const auto& body = request["body"];
  if (!is_put_body(body)) return core::fail(messages::request_invalid);
  auto text = body.dump();
  if (text.size() > largest_put_body) return core::fail(messages::data_too_large);
  return ProfileCall{true, *if_match, std::move(text)};
}

core::Result<void> check_profile_identity(std::string_view token, std::string_view member) {
  // An empty member passes here, because a "setlist" ticket needs one; resolve_profile_key decides
  // whether it is allowed.
  if (!cloud::is_device_token(token) || member.size() > longest_name) return core::fail(messages::identity_invalid);
  return core::ok();
}

}  // namespace app::member_profile
