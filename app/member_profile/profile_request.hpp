#pragma once
// The checks of a member-profile request before anything is sent: the
// request object {method: "GET"} or {method: "PUT", if_match: "\"<rev>\"",
// body: {protocol, data}}, the PUT body's size, and the caller's token and
// member. Each refusal is its Dutch message; the first failing check decides.
// Pure; callable from any thread.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::member_profile {

inline constexpr std::size_t largest_put_body = 262'144;

struct ProfileCall {
  bool put = false;
  std::string if_match;  // PUT only, with its quotes
  std::string body;      // PUT only, compact JSON
};

[[nodiscard]] core::Result<ProfileCall> check_profile_request(const core::json::Value& request);

// The device token (its fixed prefix, then 64 hexadecimal digits) and a
// member of at most 160 bytes.
[[nodiscard]] core::Result<void> check_profile_identity(std::string_view token, std::string_view member);

}  // namespace app::member_profile
