#include "peer/live/soundcheck_step.hpp"

#include "peer/soundcheck/soundcheck.hpp"

namespace peer {
namespace {

// The answerer sends first. The dialer keeps the peer's report as soon as
// it has read it, before its own frame has gone out.
class SoundcheckStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    CORE_TRY(own_, soundcheck::offer_soundcheck(run.context.parts.band, run.context.link_generation,
                                                std::chrono::steady_clock::now()));
    if (!run.context.initiator) out.push_back(own_);
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    if (run.context.initiator) out.push_back(own_);
    CORE_CHECK(soundcheck::settle_soundcheck(run.context.parts.band, run.context.link_generation, run.peer_hello->id,
                                             text, std::chrono::steady_clock::now()));
    return StepState::done;
  }

  Loss lost_send(const SessionRun&) const override { return Loss::ends_step; }
  Loss lost_receive(const SessionRun&) const override { return Loss::ends_step; }

 private:
  std::string own_;
};

}  // namespace

std::unique_ptr<SessionStep> make_soundcheck_step() { return std::make_unique<SoundcheckStep>(); }

}  // namespace peer
