#pragma once
// The bodies of the session threads the service thread starts: one session
// each, dialed or accepted, whose failure is recorded in the band state
// while its band link is still current. Each lowers the count of running
// sessions when it ends, whatever the result.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "network/wire/socket.hpp"
#include "core/view/library_access.hpp"
#include "peer/band_state.hpp"

namespace peer {

inline constexpr std::chrono::milliseconds dial_timeout{600};

// What the service thread shares with every session thread.
struct SessionHandles {
  std::shared_ptr<PeerShared> band;
  std::shared_ptr<core::view::SharedLibrary> library;
  std::shared_ptr<std::atomic<std::size_t>> running_sessions;
};

// Addresses whose dialed session completed, for the service thread's dial
// schedule; session threads add, the service thread takes them.
using CompletedDials = platform::Guarded<std::vector<Seed>>;

struct DialTask {
  SessionHandles handles;
  Config settings;  // the listener cycle's copy
  std::uint64_t link_generation = 0;
  Seed peer_address;
  std::uint16_t own_port = 0;
  std::shared_ptr<CompletedDials> completed;  // may be null
  // The listener's address: a device bound to one address dials from it,
  // so that the other side records the address it can dial back.
  std::array<std::uint8_t, 4> own_address{};
};

struct AcceptTask {
  SessionHandles handles;
  Config settings;
  std::uint64_t link_generation = 0;
  std::uint16_t own_port = 0;
  network::wire::Socket socket;
  bool initiator = false;
};

// Connects within 600 ms ("Apparaat niet bereikbaar" otherwise) and runs
// the session as dialer. A failure goes into the band state's error and
// into every peer-table entry with this address and port.
void dial_session(DialTask task);

// Runs the session on the accepted connection. A failure goes into the band
// state's error only: this side does not know the peer's listener port.
void accept_session(AcceptTask task);

}  // namespace peer
