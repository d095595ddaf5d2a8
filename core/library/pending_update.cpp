#include "core/library/pending_update.hpp"

namespace core::library {

PendingUpdate::PendingUpdate(LibraryState& state, Data before) : state_(&state), before_(std::move(before)) {}

PendingUpdate::PendingUpdate(PendingUpdate&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), before_(std::move(other.before_)) {}

PendingUpdate::~PendingUpdate() { (void)finish(); }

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
  auto saved = write_checked(state, state.document);
  // What runs beside reads the live document: it is put back only after.
  auto done = beside ? state.runner->wait() : ok();
  if (!saved.ok()) state.document = std::move(*before_);
  before_.reset();
  if (!saved.ok()) return saved;
  return done;
}

}  // namespace core::library
