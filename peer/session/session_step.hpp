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
#include "peer/session/session_parts.hpp"

namespace peer {

enum class StepState { waiting, done };

// Messages a step hands to the channel, in order.
using Outbox = std::vector<std::string>;

class SessionStep {
 public:
  virtual ~SessionStep() = default;
  [[nodiscard]] virtual core::Result<StepState> begin(SessionRun& run, Outbox& out) = 0;
  // Called only while the step waits.
  [[nodiscard]] virtual core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) = 0;
};

[[nodiscard]] std::unique_ptr<SessionStep> make_greeting_step();
[[nodiscard]] std::unique_ptr<SessionStep> make_library_step();

}  // namespace peer
