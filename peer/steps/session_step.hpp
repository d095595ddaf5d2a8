#pragma once
// One step of a band session as a protocol without I/O: it queues the
// message texts it sends and takes the peer's messages one at a time. The
// session hub runs the steps of its table in order; the first failure ends
// the session, and the peer sees the connection close.
//
//   begin ──done──▶ next step
//     │
//   waiting ──take(text)──▶ waiting | done | failure

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "peer/base/out_text.hpp"
#include "peer/steps/session_parts.hpp"

namespace peer {

enum class StepState { waiting, done };

// What a transport failure (the connection ended, a deadline passed, a piece
// that is not authentic) does where a step sends or waits: end the session
// with its text, or end the step with success. Either way the channel is
// broken from then on, since its next bytes may belong to any message.
enum class Loss { ends_session, ends_step };

// Messages a step hands to the channel, in order.
using Outbox = std::vector<OutText>;

class SessionStep {
 public:
  virtual ~SessionStep() = default;
  [[nodiscard]] virtual core::Result<StepState> begin(SessionRun& run, Outbox& out) = 0;
  // Called only while the step waits.
  [[nodiscard]] virtual core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) = 0;
  // Asked when a text this step queued could not go out, and when the
  // peer's message did not come while it waited.
  [[nodiscard]] virtual Loss lost_send(const SessionRun&) const { return Loss::ends_session; }
  [[nodiscard]] virtual Loss lost_receive(const SessionRun&) const { return Loss::ends_session; }
};

}  // namespace peer
