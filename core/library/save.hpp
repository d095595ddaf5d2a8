#pragma once
// Saving the library document, and the rule by which every change is made:
// the live document never holds a change that is not on disk.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/files/atomic_write.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"

namespace core::library {

inline constexpr std::size_t max_library_bytes = 8'388'608;

// Runs a step beside the library thread, one at a time: one side of a
// change's save (an item change's reply beside its file step, or an
// import's file step beside its reply), or a part of an action's own work
// (`live::ActionInputs::beside`). `start` takes the step and `wait` answers
// how it went, a step that could not run or ended with an exception as a
// failure; `start` itself never throws. The application gives one that runs
// the step on a thread of its own.
class SaveRunner {
 public:
  virtual ~SaveRunner() = default;
  virtual void start(std::function<Result<void>()> step) = 0;
  [[nodiscard]] virtual Result<void> wait() = 0;
};

// The live library document with where it is saved. The application holds it
// behind its lock for the whole of every change, save included; the browser
// core holds one with `no_file` set, whose saves only check the size.
struct LibraryState {
  LibraryState() = default;
  LibraryState(Data live, std::string file, bool browser)
      : document(std::move(live)), path(std::move(file)), no_file(browser) {}

  Data document;
  std::string path;  // the full path of library.json
  bool no_file = false;
  // What a save keeps beside the document, under the same lock as every
  // change: the stores' texts of the last save to the file, and the file
  // that save replaced, held open for the holder to free after its reply
  // (copies of the state share it).
  mutable SavedTexts saved;
  mutable std::shared_ptr<files::ReplacedFile> replaced;
  // Where a change's caller goes on while its file is written
  // (`begin_update`); none writes every save before the change goes on.
  SaveRunner* runner = nullptr;
};

// Writes `document` as the state's file (or, without a file, only checks
// it): at most 8,388,608 bytes, through `library.tmp` beside the file,
// flushed and renamed over it in one step; a store that is unchanged since
// the last save is written from its kept text. A failed step answers the
// operating system's error text; when only the flush of the folder failed,
// the file holds the new text while the caller keeps its live document, and
// the next save writes that over it.
[[nodiscard]] Result<void> save_document(const LibraryState& state, const Data& document,
                                         const files::FileSteps& steps = files::system_file_steps());

// `save_document` with a file in two steps, for a caller that goes on
// between them (`PendingUpdate`): the checks that refuse a text before
// anything is written (its folder is made, its size counted without making
// it), and then making the text and writing it.
[[nodiscard]] Result<void> check_save(const LibraryState& state, const Data& document);
[[nodiscard]] Result<void> write_checked(const LibraryState& state, const Data& document,
                                         const files::FileSteps& steps = files::system_file_steps());

// Makes the stores' texts that the next save writes again, without writing:
// done while a library opens, so that the first change on stage is saved as
// fast as every later one instead of gathering thousands of revision texts.
void keep_save_texts(const LibraryState& state);

// Saves the live document.
[[nodiscard]] inline Result<void> save_library(const LibraryState& state) {
  return save_document(state, state.document);
}

// Applies `change` (Data& → Result<T>) to a copy of the live document, saves
// the copy, and only then makes it the live document. A refused change or a
// failed save leaves the live document as it was and answers the message.
template <class Change>
[[nodiscard]] auto update_library(LibraryState& state, Change&& change) -> decltype(change(state.document)) {
  Data copy = clone_library_document(state.document);
  auto result = change(copy);
  if (!result.ok()) return result;
  CORE_CHECK(save_document(state, copy));
  state.document = std::move(copy);
  return result;
}

}  // namespace core::library
