#include "core/library/save.hpp"

#include "core/files/atomic_write.hpp"
#include "core/library/messages.hpp"

namespace core::library {

Result<void> save_document(const LibraryState& state, const Data& document, const files::FileSteps& steps) {
  if (state.no_file) {
    if (library_document_size(document) > max_library_bytes) return fail(messages::library_too_large);
    return ok();
  }
  CORE_CHECK(check_save(state, document));
  return write_checked(state, document, steps);
}

Result<void> check_save(const LibraryState& state, const Data& document) {
  const std::string folder = files::parent_folder(state.path);
  if (folder.empty()) return fail(messages::storage_folder_missing);
  CORE_CHECK(files::create_folders(folder));
  if (library_document_size(document) > max_library_bytes) return fail(messages::library_too_large);
  return ok();
}

void keep_save_texts(const LibraryState& state) {
  if (!state.no_file) (void)library_document_pieces(state.document, state.saved);
}

Result<void> write_checked(const LibraryState& state, const Data& document, const files::FileSteps& steps) {
  const json::PieceText text = library_document_pieces(document, state.saved);
  // The file of the previous save, when nobody took it, is freed here.
  state.replaced = std::make_shared<files::ReplacedFile>();
  return files::replace_file(state.path, files::temporary_path(state.path), text.views(), steps, state.replaced.get());
}

}  // namespace core::library
