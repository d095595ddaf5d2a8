#pragma once
// The two small actions that run without a proposal: "sync_now" ({}) and
// "reconnect" ({"target": "band" | "cloud"}). They only ask the peer
// service or the cloud worker for a fresh exchange and never wait for it;
// nothing goes to the gear and no setting changes.

#include <string_view>

#include "app/mirl_link/link_tool_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

// {"content": the Dutch sentence that says so}, or "Geen toegestane kleine
// actie", or for another reconnect target the mixer app's message.
[[nodiscard]] core::Result<core::json::Value> run_small_action(LinkToolState& state, std::string_view tool,
                                                               const core::json::Value& input);

// {"content": text}: the reply of an action that ran.
[[nodiscard]] core::json::Value content_reply(std::string_view text);

}  // namespace app::mirl_link
