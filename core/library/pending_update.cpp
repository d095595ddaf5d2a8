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
  // the update is finished; the copy it came from has moved.
  auto text = checked_save_text(state, state.document);
  if (!text.ok()) {
    state.document = std::move(before);
    return unexpected(text.take_error());
  }
  return PendingUpdate(state, std::move(before), std::move(text).value());
}

Result<void> PendingUpdate::finish(const std::function<Result<void>()>& beside) {
  if (state_ == nullptr) return beside ? beside() : ok();
  LibraryState& state = *std::exchange(state_, nullptr);
  if (beside) state.runner->start(beside);
  auto saved = write_save_text(state, *text_);
  // What runs beside reads the live document: it is put back only after.
  auto done = beside ? state.runner->wait() : ok();
  text_.reset();
  if (!saved.ok()) state.document = std::move(*before_);
  before_.reset();
  if (!saved.ok()) return saved;
  return done;
}

}  // namespace core::library
