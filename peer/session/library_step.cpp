#include "peer/session/opening_steps.hpp"
#include "peer/steps/library_exchange.hpp"

namespace peer {
namespace {

// Our own store spares the reading of what both hold; without it the
// reading only takes longer.
core::Result<void> take_package(SessionRun& run, std::string_view text) {
  CORE_TRY(auto one_at_a_time, lock_state(run.context.parts.band.package_lock));
  const auto own = export_library(run.context);
  CORE_TRY(core::sync::Store received, read_package(text, own ? &*own : nullptr));
  return import_library(run.context, std::move(received));
}

// Runs only when the greeting found the libraries apart; otherwise neither
// side sends a package.
class LibraryStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    if (run.equal) return StepState::done;
    if (!run.context.initiator) return StepState::waiting;
    CORE_TRY(core::sync::Store own, export_library(run.context));
    out.push_back(package_message(std::move(own)));
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    CORE_CHECK(take_package(run, text));
    if (run.context.initiator) return StepState::done;
    CORE_TRY(core::sync::Store merged, export_library(run.context));
    out.push_back(package_message(std::move(merged)));
    return StepState::done;
  }
};

}  // namespace

std::unique_ptr<SessionStep> make_library_step() { return std::make_unique<LibraryStep>(); }

}  // namespace peer
