#pragma once
// Runs a session hub over an open encrypted channel: every queued text goes
// out as one wire message, and while the hub waits it gets the peer's next
// message. Each send and receive keeps the channel's own time-outs and its
// session deadline.

#include "core/result.hpp"
#include "network/wire/session.hpp"
#include "peer/session/session_hub.hpp"

namespace peer {

[[nodiscard]] core::Result<void> drive_session(SessionHub& hub, network::wire::WireSession& channel);

}  // namespace peer
