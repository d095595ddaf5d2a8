#pragma once
// Where a `show_api` path goes: pure functions of the path, one table each
// for the command's own paths and for the dispatcher. Paths are compared
// byte for byte, case-sensitive.

#include <string_view>

namespace app {

// Paths that the command answers before the dispatcher (also while the app
// sleeps, except `bridge`).
enum class CommandRoute {
  gateway_status,
  activity_touch,
  activity_status,
  companion_ensure,
  member_profile_lan,
  member_profile_cloud,
  bridge,      // every path that begins with "bridge/"
  dispatcher,  // everything else
};

[[nodiscard]] CommandRoute command_route(std::string_view path);

// The dispatcher's targets.
enum class Target {
  band_agenda_page,  // open the band-agenda page in the browser
  output,            // the output service
  peer,              // the peer service
  combined_status,   // answer the combined status
  cloud,             // the cloud worker
  sync_now,          // tell the peer service and the cloud worker, answer the status
  song_selection,    // refused while following a leader, then the output's selection handler
  set_selection,     // refused while following a leader, then the library
  agenda_refresh,
  device_initialize,
  library,  // the library's action dispatcher
};

// Whether the output is switched off before the target runs.
enum class OutputOff {
  no,
  best_effort,  // a failure is ignored
  required,     // a failure is the reply; the target does not run
};

// What the reply holds.
enum class ReplyForm {
  own_value,       // the target's value as it is
  state_envelope,  // {"state": combined status}; the target's value is dropped
  enriched,        // the target's value with its state view refreshed
  combined_status,
};

struct Route {
  Target target;
  OutputOff output_off;
  ReplyForm reply;
  // The path is read-only: when it reaches the library, no digest is taken
  // and no change is signalled.
  bool read_only = false;
};

[[nodiscard]] Route dispatch_route(std::string_view path);

// The fixed read-only paths, and every path containing "preview".
[[nodiscard]] bool is_read_only(std::string_view path);

}  // namespace app
