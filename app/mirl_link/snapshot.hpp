#pragma once
// The state snapshot of a proposal: what must not have changed between
// "prepare" and "execute". Taken at both and compared as JSON values:
// {"epoch", "digest", "current", "index", "set", "network": [id, enabled,
// publish, follow, auto_follow, following_live, leadership], "output":
// [armed, eligible, cue_owner_id]}, a missing member as null.

#include <cstdint>

#include "app/mirl_link/link_tool_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

// `epoch` is the one the request's permit was checked against; `status`
// the request's app status. The peer and output status are read afresh;
// the library lock is held only for the digest ("Zezododa bezet" when it is
// poisoned).
[[nodiscard]] core::Result<core::json::Value> assistant_state_snapshot(LinkToolState& state, std::uint64_t epoch,
                                                                       const core::json::Value& status);

}  // namespace app::mirl_link
