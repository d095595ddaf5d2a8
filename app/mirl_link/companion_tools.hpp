#pragma once
// The tools only the mixer app on this computer may use: its soundcheck
// status and the personal profile exchange. Both read the suite profile of
// the data folder on every call and build no app status. For the
// dispatcher, inside its activity permit.

#include <string_view>

#include "app/mirl_link/link_tool_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

// `input` {"member": a fixed member name, "exchange": null or the
// soundcheck input}; the actor must begin "mixlane-soundcheck:" and `op`
// be "read". Answers the peer side's soundcheck view.
[[nodiscard]] core::Result<core::json::Value> soundcheck_status(LinkToolState& state, std::string_view actor,
                                                                std::string_view op, const core::json::Value& input);

// `input` {"namespace", "member", "snapshot"}; the actor
// "mixlane-profile:native" (its own member only) or "mixlane-profile-web:..."
// (any fixed member), `op` "read". Answers the peer side's exchange.
[[nodiscard]] core::Result<core::json::Value> member_profile_exchange(LinkToolState& state, std::string_view actor,
                                                                      std::string_view op,
                                                                      const core::json::Value& input);

}  // namespace app::mirl_link
