#pragma once
// The client of the assistant web service: every request of the assistant to
// its service goes out through here.
//
// `service_client` accepts only the maker's origin (exactly, no trailing
// slash), routes through the local gateway proxy (turn clients mark their
// CONNECT as assistant traffic), never follows a redirect, and allows 10 s to
// connect and 30 s (turns: 200 s) for the whole request.
//
// `post_json` sends one JSON request and answers the service's JSON value or
// an error value: a JSON object whose `error` is a Dutch user message and
// which, when it came from a service answer, also holds `status` (the HTTP
// status) and the service's other members. Without a requester key only the
// desktop's list of requests may go out; with one, the caller has checked
// its own list and the key travels in `X-Mirl-Web-Client`. Nothing is
// retried; the call blocks until the answer is read or a limit struck.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/https/client.hpp"

namespace mirl::web {

// The service's JSON value, or an error value.
using ServiceAnswer = core::Expected<core::json::Value, core::json::Value>;

// {"error": message}.
[[nodiscard]] core::json::Value error_object(std::string_view message);

[[nodiscard]] core::Result<network::https::Client> service_client(std::string_view base_address, bool turn);

// The error value of an answer whose status lies outside 200 to 299: the
// body's JSON object (an empty one when the body is no object), with
// `error` and `status` set. Only the first MiB of the body is looked at.
[[nodiscard]] core::json::Value read_response(long status, std::string_view body);

[[nodiscard]] ServiceAnswer post_json(std::string_view base_address, std::string_view token, std::string_view method,
                                      std::string_view path, const std::optional<core::json::Value>& body,
                                      std::optional<std::string_view> requester_key);

}  // namespace mirl::web
