/*
 * Runs one session through its step table. start begins the first step, receive hands the waiting
 * step a message, and both pass the outcome to advance, which goes on beginning steps until one
 * waits, one fails or the table ends. A session that has ended holds no current_, which is what
 * the asserts in receive and lost_receive rely on.
 */
#include "peer/session/session_hub.hpp"

#include <cassert>

namespace peer {

Progress SessionHub::start() {
  assert(at_ == 0 && !current_);
  if (steps_.empty()) return Progress{{}, {}, true, {}};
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

Progress SessionHub::lost_send(const Progress& progress, std::size_t index, std::string message) {
  assert(index < progress.send_loss.size());
  return lost(progress.send_loss[index], std::move(message));
}

Progress SessionHub::lost_receive(std::string message) {
  assert(current_);
  return lost(current_->lost_receive(run_), std::move(message));
}

Progress SessionHub::lost(Loss loss, std::string message) {
  current_.reset();
  at_ = steps_.size();
  Progress progress;
  if (loss == Loss::ends_session) progress.failure = std::move(message);
  else progress.finished = true;
  return progress;
}

// Moves on through the steps that finish without waiting for the peer.
Progress SessionHub::advance(Progress progress, core::Result<StepState> state) {
  // resize only fills the entries it adds, so texts of earlier steps keep their own loss: if a
  // finished step queued two texts and the next one queues one, only the third entry comes from
  // the newer step.
  for (;;) {
    // The texts queued since the last step took its turn are this step's.
    progress.send_loss.resize(progress.send.size(), current_->lost_send(run_));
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
