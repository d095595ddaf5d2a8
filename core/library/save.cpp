#include "core/library/save.hpp"

#include "core/files/atomic_write.hpp"
#include "core/library/messages.hpp"

namespace core::library {

Result<void> save_document(const LibraryState& state, const Data& document, const files::FileSteps& steps) {
  if (state.no_file) {
    // Pieces that refer to the revisions' texts: nothing is copied or kept.
    if (library_document_pieces(document).size() > max_library_bytes) return fail(messages::library_too_large);
    return ok();
  }
  CORE_TRY(const auto text, checked_save_text(state, document));
  return write_save_text(state, text, steps);
}

Result<json::PieceText> checked_save_text(const LibraryState& state, const Data& document) {
  json::PieceText text = library_document_pieces(document, state.saved);
  const std::string folder = files::parent_folder(state.path);
  if (folder.empty()) return fail(messages::storage_folder_missing);
  CORE_CHECK(files::create_folders(folder));
  if (text.size() > max_library_bytes) return fail(messages::library_too_large);
  return text;
}

void keep_save_texts(const LibraryState& state) {
  if (!state.no_file) (void)library_document_pieces(state.document, state.saved);
}

Result<void> write_save_text(const LibraryState& state, const json::PieceText& text, const files::FileSteps& steps) {
  // The file of the previous save, when nobody took it, is freed here.
  state.replaced = std::make_shared<files::ReplacedFile>();
  return files::replace_file(state.path, files::temporary_path(state.path), text.views(), steps, state.replaced.get());
}

}  // namespace core::library
