#pragma once
// What the output asks of the band's peer service: whether this device may
// choose songs and send cues, who holds the MIDI role, and where to put the
// hook that switches output off. The peer service implements it.

#include <functional>
#include <memory>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace output {

class PeerGate {
 public:
  using StopHook = std::function<core::Result<void>()>;
  virtual ~PeerGate() = default;

  // True while this device follows a live leader's song choice.
  [[nodiscard]] virtual core::Result<bool> device_recently_seen() = 0;
  // Whether this device's show mode lets it send cues now.
  [[nodiscard]] virtual core::Result<bool> output_allowed() = 0;
  // Nothing when this device holds the band's MIDI role, else why not.
  [[nodiscard]] virtual core::Result<void> check_midi_role() = 0;
  // The peer status: "id" and "name" of this device, "configured", "peers"
  // ({"id", "name"} each) and "cue_owner" (the MIDI role record).
  [[nodiscard]] virtual core::Result<core::json::Value> status_snapshot() = 0;
  // Keeps `hook`, replacing an earlier one; the peer side calls it when it
  // must switch output off.
  [[nodiscard]] virtual core::Result<void> set_output_stop_hook(StopHook hook) = 0;
};

}  // namespace output
