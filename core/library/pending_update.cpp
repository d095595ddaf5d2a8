#include "core/library/pending_update.hpp"

namespace core::library {

PendingUpdate::PendingUpdate(LibraryState& state, Data before, json::PieceText text)
    : state_(&state), before_(std::move(before)), text_(std::make_unique<json::PieceText>(std::move(text))) {}

PendingUpdate::PendingUpdate(PendingUpdate&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), before_(std::move(other.before_)), text_(std::move(other.text_)) {}

PendingUpdate::~PendingUpdate() { (void)finish(); }

Result<PendingUpdate> PendingUpdate::start(LibraryState& state, Data changed) {
  Data before = std::exchange(state.document, std::move(changed));
  // The text is made from the live document, which stays where it is until
  // the step is over; the copy it came from has moved.
  auto text = checked_save_text(state, state.document);
  if (!text.ok()) {
    state.document = std::move(before);
    return unexpected(text.take_error());
  }
  PendingUpdate pending(state, std::move(before), std::move(text).value());
  const json::PieceText* pieces = pending.text_.get();
  state.runner->start([&state, pieces] { return write_save_text(state, *pieces); });
  return pending;
}

Result<void> PendingUpdate::finish() {
  if (state_ == nullptr) return ok();
  LibraryState& state = *std::exchange(state_, nullptr);
  auto saved = state.runner->wait();
  text_.reset();
  if (!saved.ok()) state.document = std::move(*before_);
  before_.reset();
  return saved;
}

}  // namespace core::library
