#pragma once
// What the output asks of the band's peer service: whether this device may
// choose songs and send cues, who holds the MIDI role, and where to put the
// hook that switches output off. The peer service implements it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"

namespace output {

// Whose song the title thread announces. Not managed: this device's own.
// Managed: only the followed leader's stamped position, when one is heard.
struct FollowedShow {
  bool managed = false;
  std::optional<core::show::StampedPosition> position;
};

class PeerGate {
 public:
  using StopHook = std::function<core::Result<void>()>;
  using LeaderWork = std::function<core::Result<core::json::Value>()>;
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
  // Runs `work` while holding the leader-action lock, which show-mode
  // changes take too, so that no change of leadership comes between a
  // check in `work` and what it allows; "Herstart de bandapp" when a holder
  // of that lock failed, and then `work` does not run.
  [[nodiscard]] virtual core::Result<core::json::Value> with_leader_action(const LeaderWork& work) = 0;
  // For the title thread; a failure reads as managed without a position.
  [[nodiscard]] virtual FollowedShow followed_show() = 0;
  // The band's sample-source choice as the recorder app gets it, or none.
  [[nodiscard]] virtual std::optional<core::json::Value> sample_source_choice() = 0;
};

}  // namespace output
