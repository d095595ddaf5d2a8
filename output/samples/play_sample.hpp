#pragma once
// Playing one built-in sample on device audio, for the device that leads
// the show: the leader-action lock is held throughout, and the audio lock
// from the check of the player to its answer.

#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "output/local_audio/local_audio.hpp"
#include "output/state/peer_gate.hpp"

namespace output::samples {

// The player's answer, or a user message. A stored file that fails its
// check leaves `saved`.
[[nodiscard]] core::Result<core::json::Value> play_sample(PeerGate& peer, local_audio::LocalAudio& audio,
                                                          const std::string& file);

}  // namespace output::samples
