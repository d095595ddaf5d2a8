#pragma once
// Only the device that leads the show starts a sample. The check and the
// start both run under the peer side's leader-action lock, so that no
// change of leadership comes between them.

#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "output/state/peer_gate.hpp"
#include "output/samples/recorder_exchange.hpp"

namespace output::samples {

// Nothing when this device may start a sample now, else why not.
[[nodiscard]] std::optional<std::string> start_refusal(PeerGate& peer);

// The leader rule and, when it allows, the command exchange, under one
// hold of the leader-action lock.
[[nodiscard]] core::Result<core::json::Value> send_as_leader(PeerGate& peer, const RecorderExchange& recorder,
                                                             core::json::Value command);

// The rule itself, for a caller that already holds the leader-action lock.
[[nodiscard]] core::Result<void> leader_rule(PeerGate& peer);

}  // namespace output::samples
