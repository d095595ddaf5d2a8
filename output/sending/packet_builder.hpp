#pragma once
// Turning the events of a cue plan into the timed packets of one job: each
// event's route keys resolved against the output routes (and the found
// RTP-MIDI sessions), its bytes encoded by the codec.

#include <span>
#include <vector>

#include "core/presets/trigger_plan.hpp"
#include "core/result.hpp"
#include "output/journal/journal.hpp"
#include "output/routes/route.hpp"
#include "output/rtpmidi/session_browser.hpp"

namespace output {

struct PacketSources {
  const RouteList& routes;
  // The found sessions while discovery runs, else null; the caller absorbs
  // pending discoveries first.
  const rtpmidi::SessionBrowser* sessions = nullptr;
  bool native_provider = false;  // a native MIDI provider drives "android_midi"
};

// The packets in time order (ties in build order: event, route key,
// message), at most 1024; the first fault ends the build with its message
// and nothing is kept. No events give no packets.
[[nodiscard]] core::Result<std::vector<journal::Packet>> build_packets(
    const PacketSources& sources, std::span<const core::presets::PlanEvent> events);

}  // namespace output
