#pragma once
// A change that is live while its file is still being written, for a caller
// that builds its reply meanwhile. The change is made live before its file
// is sure only because the caller holds the library lock throughout and
// only reads the document until `finish` answers: nothing that leaves the
// program may be made of it before then. A failed save puts the document
// back as it was, so the rule of `update_library` holds for everyone else.

#include <functional>
#include <optional>
#include <utility>

#include "core/library/save.hpp"

namespace core::library {

class PendingUpdate {
 public:
  // An update whose save is already done.
  PendingUpdate() = default;
  // Makes `changed` live, to be written by `finish`; a text that fails the
  // checks before a write leaves the document as it was.
  [[nodiscard]] static Result<PendingUpdate> start(LibraryState& state, Data changed);

  PendingUpdate(PendingUpdate&& other) noexcept;
  PendingUpdate& operator=(PendingUpdate&&) = delete;
  PendingUpdate(const PendingUpdate&) = delete;
  PendingUpdate& operator=(const PendingUpdate&) = delete;
  // Finishes an update that nobody finished, undoing it when its save failed.
  ~PendingUpdate();

  // Makes the text and writes the file on the calling thread while `beside`
  // runs on the state's runner (an update already saved runs it here): the
  // thread that holds the change goes on to the save at once, and a
  // runner's late start delays only the work beside. When the save failed,
  // the document is put back once `beside` is over and the save's message
  // answered; else what `beside` answered.
  [[nodiscard]] Result<void> finish(const std::function<Result<void>()>& beside = nullptr);
  // The same with the sides swapped: `work` runs on the calling thread while
  // the file is written on the runner. For work longer than the write that
  // reads what the calling thread has just made, which is still in its
  // processor's caches.
  [[nodiscard]] Result<void> finish_writing_beside(const std::function<Result<void>()>& work);

 private:
  PendingUpdate(LibraryState& state, Data before);
  // Ends the update once its save answered `saved` and the work `done`.
  Result<void> settle(LibraryState& state, const Result<void>& saved, Result<void> done);

  LibraryState* state_ = nullptr;  // none once finished
  std::optional<Data> before_;
  bool writing_ = false;  // the runner is writing the file
};

// `update_library` for a change whose caller builds its reply while the file
// is written (`PendingUpdate::finish`); without a runner it is saved first.
template <class Change>
[[nodiscard]] Result<PendingUpdate> begin_update(LibraryState& state, Change&& change) {
  if (state.runner == nullptr || state.no_file) {
    CORE_CHECK(update_library(state, std::forward<Change>(change)));
    return PendingUpdate();
  }
  Data copy = clone_library_document(state.document);
  CORE_CHECK(change(copy));
  return PendingUpdate::start(state, std::move(copy));
}

}  // namespace core::library
