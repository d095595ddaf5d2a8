#include "core/library/pending_update.hpp"

namespace core::library {

PendingUpdate::PendingUpdate(LibraryState& state, Data before) : state_(&state), before_(std::move(before)) {}

PendingUpdate::PendingUpdate(PendingUpdate&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)),
      before_(std::move(other.before_)),
      writing_(std::exchange(other.writing_, false)) {}

// Work that threw while the runner wrote leaves the write to be waited for.
PendingUpdate::~PendingUpdate() {
  if (!writing_) {
    (void)finish();
    return;
  }
  LibraryState& state = *std::exchange(state_, nullptr);
  (void)settle(state, state.runner->wait(), ok());
}

Result<PendingUpdate> PendingUpdate::start(LibraryState& state, Data changed) {
  CORE_CHECK(check_save(state, changed));
  Data before = std::exchange(state.document, std::move(changed));
  return PendingUpdate(state, std::move(before));
}

Result<void> PendingUpdate::finish(const std::function<Result<void>()>& beside) {
  if (state_ == nullptr) return beside ? beside() : ok();
  LibraryState& state = *std::exchange(state_, nullptr);
  if (beside) state.runner->start(beside);
  // The text is made here, beside the work, from the live document, which
  // stays as it is until the update is finished.
  const auto saved = write_checked(state, state.document);
  // What runs beside reads the live document: it is put back only after.
  auto done = beside ? state.runner->wait() : ok();
  return settle(state, saved, std::move(done));
}

Result<void> PendingUpdate::finish_writing_beside(const std::function<Result<void>()>& work) {
  if (state_ == nullptr) return work();
  LibraryState& state = *state_;
  state.runner->start([&state] { return write_checked(state, state.document); });
  writing_ = true;
  auto done = work();
  writing_ = false;
  state_ = nullptr;
  return settle(state, state.runner->wait(), std::move(done));
}

Result<void> PendingUpdate::settle(LibraryState& state, const Result<void>& saved, Result<void> done) {
  if (!saved.ok()) state.document = std::move(*before_);
  before_.reset();
  if (!saved.ok()) return saved;
  return done;
}

}  // namespace core::library
