#pragma once
// Proposals: the assistant changes the show (a set or song choice,
// following, a sync) only in two steps. "prepare" records the concrete
// action under a single-use ticket with the state snapshot and answers
// what the user confirms; "execute" runs exactly that action once, when the
// ticket is the caller's, younger than 45 s, and the snapshot unchanged.
// Nothing is ever repeated. For the dispatcher, inside its activity permit,
// with the request's app status.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/mirl_link/link_tool_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

struct ProposalRequest {
  const core::json::Value& status;  // the request's app status
  const std::string& actor;
  std::uint64_t epoch;  // the permit's
};

// {"ticket", "title", "lines": [app, current song, title], "reason",
// "warnings": 3 texts}, or the proposal builder's message, "Voorstel bezet"
// (poisoned ticket map) or the snapshot's. `song_control` picks the mixer
// app's song-control builder.
[[nodiscard]] core::Result<core::json::Value> prepare_proposal(LinkToolState& state, const ProposalRequest& request,
                                                               std::string_view tool, const core::json::Value& input,
                                                               bool song_control);

// {"content": "Uitgevoerd in Zezododa. Niets automatisch herhaald."} or a
// message: the ticket's, "Zezododa of verbinding veranderd; ..." for a
// changed snapshot, or the action's. The ticket is spent either way.
[[nodiscard]] core::Result<core::json::Value> execute_proposal(LinkToolState& state, const ProposalRequest& request,
                                                               const core::json::Value& ticket);

}  // namespace app::mirl_link
