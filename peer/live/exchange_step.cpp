/*
 * Queues the two frames by role: the answerer's in begin, the dialer's in take once the peer's
 * frame has been read, ahead of an apply that may fail.
 */
#include "peer/live/exchange_step.hpp"

namespace peer::live {

core::Result<StepState> ExchangeStep::begin(SessionRun& run, Outbox& out) {
  CORE_TRY(own_, own_frame(run));
  if (!run.context.initiator) out.push_back(*own_);
  return StepState::waiting;
}

core::Result<StepState> ExchangeStep::take(SessionRun& run, std::string_view text, Outbox& out) {
  if (!read(text)) return StepState::done;
  if (run.context.initiator) out.push_back(*own_);
  CORE_CHECK(apply(run));
  return StepState::done;
}

}  // namespace peer::live
