#include "core/library/saved_texts.hpp"

namespace core::library {

const std::string& kept_store_text(const sync::Store& store, KeptStoreText& kept) {
  if (kept.stamp == store.stamp()) return kept.text;
  json::PieceText pieces;
  sync::append_store_text(pieces, store);
  // Written into the buffer of the text it replaces: a new one of megabytes
  // would be mapped afresh and touched page by page.
  kept.text.clear();
  kept.text.reserve(pieces.size());
  for (const std::string_view piece : pieces.views()) kept.text += piece;
  kept.stamp = store.stamp();
  return kept.text;
}

}  // namespace core::library
