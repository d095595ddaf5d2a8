#pragma once
// The peer service's one long-lived thread: it owns the session listener
// and the discovery socket, decides who is dialed and when, and hands every
// accepted connection and every due address to a session thread of its
// own, at most four at a time. It owns the session threads: before it
// returns, it joins them with a bounded wait. It works in listener cycles, each with a
// fresh copy of the settings and the band link; any refused band-state lock
// (new link, switched off, asleep, stopping) ends the cycle at its next pass.
//
//   Idle (150 ms) ──enabled, awake──▶ Binding (500 ms) ──bound──▶ Listening
//     ▲                                                      │ passes of 75 ms
//     └──────────────── lock refused: next cycle ◀───────────┘
//   `stop` or a poisoned lock at a cycle start: the thread returns.
//
// A pass runs at least every 75 ms, and at once when `changed` or `stop` is
// raised, a session ends or a connection waits on the listener; the per-pass
// limits (one accept, 16 datagrams, one beacon, dials 1.5 s apart) hold for
// every pass.
//
// Thread rule: `discovery_thread` is the thread's body; it takes no lock
// while it waits on a socket, and the library lock only alone.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/view/library_access.hpp"
#include "peer/band_state.hpp"
#include "peer/discovery/discovery_socket.hpp"

namespace peer {

// The listener and discovery addresses are the shared record's.
struct ServiceParts {
  std::shared_ptr<core::view::SharedLibrary> library;
  // The running session threads, shared with each of them; starts at zero.
  std::shared_ptr<std::atomic<std::size_t>> running_sessions = std::make_shared<std::atomic<std::size_t>>(0);
};

void discovery_thread(std::shared_ptr<PeerShared> shared, ServiceParts parts);

}  // namespace peer
