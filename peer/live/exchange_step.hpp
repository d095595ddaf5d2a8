#pragma once
// The shape the live channel steps share: each side builds its own frame
// under the locks it needs and holds none while frames travel; the answerer
// sends first, the dialer receives first and answers. A peer's frame that
// cannot be read, and a transport failure anywhere but the dialer's send,
// end the step with success: nothing is applied, the session goes on.

#include <optional>
#include <string>

#include "peer/steps/session_step.hpp"

namespace peer::live {

class ExchangeStep : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) final;
  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) final;
  Loss lost_send(const SessionRun& run) const final {
    return run.context.initiator ? Loss::ends_session : Loss::ends_step;
  }
  Loss lost_receive(const SessionRun&) const final { return Loss::ends_step; }

 protected:
  // This device's frame text.
  [[nodiscard]] virtual core::Result<std::string> own_frame(SessionRun& run) = 0;
  // False when `text` is no readable frame of this step; the step then ends.
  [[nodiscard]] virtual bool read(std::string_view text) = 0;
  // Applies the frame `read` kept.
  [[nodiscard]] virtual core::Result<void> apply(SessionRun& run) = 0;

 private:
  std::optional<std::string> own_;
};

}  // namespace peer::live
