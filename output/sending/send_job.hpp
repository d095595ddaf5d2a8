#pragma once
// Sending one cue job: every packet at its time over its transport, each
// checked first, counted as attempted in a saved journal before it goes
// out and as sent in another save after it, so that a cue goes out at most
// once and an interrupted one shows whether a packet is in doubt. The first
// failed check ends the job; nothing is repeated.
//
// Thread rule: runs on the output worker thread, which owns the session
// table. It holds the output lock from each packet's mark through its send
// to its count, so no stop or new song comes between them, and never nests
// it with the library lock or the peer's locks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/view/library_access.hpp"
#include "output/state/output_state.hpp"
#include "output/state/peer_gate.hpp"
#include "output/rtpmidi/udp_session.hpp"
#include "platform/threads/guarded.hpp"

namespace output {

// What the sender reaches besides the output state.
struct SendParts {
  std::shared_ptr<core::view::SharedLibrary> library;
  std::shared_ptr<PeerGate> peer;
  core::text::PlatformInputs* inputs = nullptr;  // the identities of new sessions; must outlive the sender
  // Runs once packet `i` is out and before its count, the output lock
  // held: where tests hold the sender to see that no stop comes between,
  // or note when each packet went.
  std::function<void(std::size_t i)> packet_out;
};

struct SendContext {
  OutputFlags& flags;
  platform::Guarded<OutputState>& state;
  const journal::Job& job;  // a copy: `id`, `generation`, `digest`, `packets`
  rtpmidi::RtpMidiTable& sessions;
  const SendParts& parts;
};

// Packets are due on a grid of this step after the job's start.
inline constexpr auto send_step = std::chrono::milliseconds(5);

[[nodiscard]] core::Result<void> send_job(const SendContext& context);
// Output still on for the job's generation, the peer side still lets this
// device send, it holds the MIDI role, and the library still has the job's
// digest.
[[nodiscard]] core::Result<void> check_job_current(const SendContext& context);

}  // namespace output
