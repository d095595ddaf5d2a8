#pragma once
// The answers of the local API. Handlers answer refusals with `error_reply`
// ({"error":…,"ready":false}, JSON, security headers); the server's own
// readers and its method routing answer in plain text before any handler
// runs, with the fixed opening words browsers' pages match on.

#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "core/json/value.hpp"

namespace browser_bridge::local_http {

using Response = boost::beast::http::response<boost::beast::http::string_body>;

[[nodiscard]] Response error_reply(unsigned status, std::string_view message);

// `value` as canonical JSON with the security headers.
[[nodiscard]] Response json_reply(unsigned status, const core::json::Value& value);
// `text`, already canonical JSON, with the security headers.
[[nodiscard]] Response json_text_reply(unsigned status, std::string text);

// A plain-text answer without the security headers.
[[nodiscard]] Response plain_reply(unsigned status, std::string text);

// The openings of the body readers' plain answers.
inline constexpr std::string_view not_json_text = "Expected request with `Content-Type: application/json`";
inline constexpr std::string_view body_unread_text = "Failed to buffer the request body";
inline constexpr std::string_view json_unread_text = "Failed to parse the request body as JSON";
inline constexpr std::string_view body_mismatch_text = "Failed to deserialize the JSON body into the target type";
inline constexpr std::string_view query_unread_text = "Failed to deserialize query string";

}  // namespace browser_bridge::local_http
