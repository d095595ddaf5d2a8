#pragma once
// The check of a LAN browser's assistant request before anything is counted
// or started: only the ten assistant routes, each with a body of its exact
// shape, and no body whose compact JSON text is above 300,000 bytes (tested
// first, on every route). Nothing when the request is acceptable, else the
// Dutch message the browser gets back unchanged; exactly one message per
// body, from the first failed test.
//
// "mirl/turn" takes one of three bodies, judged by the keys present: with
// `message` a new message (only `message` and `context`); else with
// `tool_results` the tool results (only those and `continue`); else exactly
// {"stop": true} or {"retry": true}.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"

namespace mirl::web {

inline constexpr std::size_t web_request_limit = 300'000;

[[nodiscard]] std::optional<std::string> check_web_request(std::string_view route, const core::json::Value& body);

}  // namespace mirl::web
