#include "peer/session/session_hub.hpp"

#include <cassert>

namespace peer {

Progress SessionHub::start() {
  assert(at_ == 0 && !current_);
  if (steps_.empty()) return Progress{{}, true, {}};
  current_ = steps_[0].make();
  Progress progress;
  auto state = current_->begin(run_, progress.send);
  return advance(std::move(progress), std::move(state));
}

Progress SessionHub::receive(std::string_view text) {
  assert(current_);
  Progress progress;
  auto state = current_->take(run_, text, progress.send);
  return advance(std::move(progress), std::move(state));
}

// Moves on through the steps that finish without waiting for the peer.
Progress SessionHub::advance(Progress progress, core::Result<StepState> state) {
  for (;;) {
    if (!state) {
      current_.reset();
      progress.failure = state.error().message;
      return progress;
    }
    if (*state == StepState::waiting) return progress;
    if (++at_ == steps_.size()) {
      current_.reset();
      progress.finished = true;
      return progress;
    }
    current_ = steps_[at_].make();
    state = current_->begin(run_, progress.send);
  }
}

std::string_view SessionHub::step_name() const {
  if (steps_.empty()) return {};
  return at_ < steps_.size() ? steps_[at_].name : steps_.back().name;
}

}  // namespace peer
