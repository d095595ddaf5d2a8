#pragma once
// What one band session works with: the service's shared record, the live
// library, the session's copy of the settings and its band link. Each
// session thread gets its own; only `band` and the library are shared.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/view/library_access.hpp"
#include "peer/band_state.hpp"
#include "peer/steps/greeting.hpp"

namespace peer {

struct SessionParts {
  PeerShared& band;
  // The live library under its own lock; taken after the band-state lock.
  core::view::SharedLibrary& library;
};

struct SessionContext {
  SessionParts parts;
  Config settings;  // the copy the listener cycle handed over
  std::uint64_t link_generation = 0;
  std::uint16_t own_port = 0;
  bool initiator = false;
  // Both taken from the socket before the channel opens.
  std::array<std::uint8_t, 4> peer_address{};
  std::array<std::uint8_t, 4> local_address{};
};

// What the steps of one session learn and leave for the later ones.
struct SessionRun {
  SessionContext context;
  std::optional<Hello> peer_hello;  // set by the greeting
  bool equal = false;               // both libraries in the same state
};

// Runs `work` on the live library under its lock; "Herstart de bandapp"
// when a holder of that lock failed (then `work` does not run).
[[nodiscard]] core::Result<core::json::Value> with_live_library(core::view::SharedLibrary& library,
                                                                const core::view::SharedLibrary::Work& work);

}  // namespace peer
