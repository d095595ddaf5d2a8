/*
 * Puts the library document on disk by building its text, measuring it and replacing the file.
 * `save_document` does this in one call, while `check_save` followed by `write_checked` splits it
 * so that other work can go on in between. Both routes build the text through `state.saved`, which
 * lets a later save reuse what an earlier one made.
 */
#include "core/library/save.hpp"

#include "core/files/atomic_write.hpp"
#include "core/library/messages.hpp"

namespace core::library {
namespace {

Result<void> folder_ready(const LibraryState& state) {
  const std::string folder = files::parent_folder(state.path);
  if (folder.empty()) return fail(messages::storage_folder_missing);
  return files::create_folders(folder);
}

// The limit itself is allowed: 8,388,608 bytes pass and 8,388,609 fail.
Result<void> within_limit(std::size_t bytes) {
  if (bytes > max_library_bytes) return fail(messages::library_too_large);
  return ok();
}

Result<void> write_text(const LibraryState& state, const json::PieceText& text, const files::FileSteps& steps) {
  // The file of the previous save, when nobody took it, is freed here.
  state.replaced = std::make_shared<files::ReplacedFile>();
  return files::replace_file(state.path, files::temporary_path(state.path), text.views(), steps, state.replaced.get());
}

}  // namespace

// The size is that of the text it writes, which is made here anyway.
Result<void> save_document(const LibraryState& state, const Data& document, const files::FileSteps& steps) {
  if (state.no_file) return within_limit(library_document_size(document));
  CORE_CHECK(folder_ready(state));
  const json::PieceText text = library_document_pieces(document, state.saved);
  CORE_CHECK(within_limit(text.size()));
  return write_text(state, text, steps);
}

// The folder comes first, so a document refused for its size may still leave a newly made folder.
Result<void> check_save(const LibraryState& state, const Data& document) {
  CORE_CHECK(folder_ready(state));
  return within_limit(library_document_size(document));
}

void keep_save_texts(const LibraryState& state) {
  if (!state.no_file) (void)library_document_pieces(state.document, state.saved);
}

// Repeats neither the folder check nor the size check, so `check_save` must have passed for this
// same document first.
Result<void> write_checked(const LibraryState& state, const Data& document, const files::FileSteps& steps) {
  return write_text(state, library_document_pieces(document, state.saved), steps);
}

}  // namespace core::library
