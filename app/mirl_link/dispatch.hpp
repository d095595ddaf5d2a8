#pragma once
// The assistant's tools on this app, for both roads a tool request takes:
// this app's own `mirl_tool` command (actor "setlist:" + run tag) and the
// mixer app over the local tool link (its actors begin "mixlane"). One
// request at a time: the activity permit is taken first and held until the
// answer, so no tool overlaps a command that checks its epoch, and a
// request while the app sleeps changes nothing. Lock order inside: the
// permit, the ticket map, then the services' own locks.
//
// By `op`: "read" (the setlist read views, and the mixer app's song-control
// view), "small" (a sync or reconnect, at once), "prepare" and "execute"
// (proposals, proposals.hpp). The mixer app's own tools: soundcheck status
// (actors "mixlane-soundcheck:..."), the personal profile exchange
// ("mixlane-profile:native", "mixlane-profile-web:...") and song control
// ("mixlane:..."). Called on a blocking thread, never the event loop.

#include <string>

#include "app/mirl_link/link_tool_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

// The tool's answer or a Dutch user message; `body` passed the request
// check of the tool link.
[[nodiscard]] core::Result<core::json::Value> run_link_tool(LinkToolState& state, const std::string& actor,
                                                            const core::json::Value& body);

}  // namespace app::mirl_link
