#include "peer/live/diagnostics_step.hpp"

#include "peer/library_calls.hpp"
#include "peer/support/diagnosis_exchange.hpp"

namespace peer {
namespace {

// The dialer sends first, so its answers have gone out when the peer's
// message arrives and count as delivered. The answerer's own message is
// still queued then; its answers stay stored (a repeat is dropped by the
// asking device) rather than be lost with a send that fails.
class DiagnosticsStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    CORE_TRY(const core::view::LibraryFacts own,
             library_facts(*run.context.parts.band.library, run.context.parts.band.inputs));
    own_id_ = own.id;
    CORE_TRY(offer_, support::offer_diagnostics(run.context.parts.band, run.context.link_generation, run.peer_hello->id,
                                                support::Clock::now()));
    if (run.context.initiator) out.push_back(offer_.text);
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    const bool dialer = run.context.initiator;
    if (!dialer) out.push_back(offer_.text);
    CORE_CHECK(support::settle_diagnostics(run.context.parts.band, run.context.link_generation,
                                           dialer ? offer_.frame : support::Frame{}, text, own_id_, run.peer_hello->id,
                                           support::Clock::now()));
    return StepState::done;
  }

  Loss lost_send(const SessionRun&) const override { return Loss::ends_step; }
  Loss lost_receive(const SessionRun&) const override { return Loss::ends_step; }

 private:
  std::string own_id_;
  support::DiagnosisOffer offer_;
};

}  // namespace

std::unique_ptr<SessionStep> make_diagnostics_step() { return std::make_unique<DiagnosticsStep>(); }

}  // namespace peer
