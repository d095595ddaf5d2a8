#pragma once
// The canonical text of a store in pieces, one per chunk of its items, kept
// from one writing to the next: a chunk that is held never changes, so after
// an edit only the edited item's chunk is written again, and the text is
// gathered from a few long pieces instead of one per revision.

#include <memory>
#include <string>
#include <vector>

#include "core/json/piece_text.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

struct ChunkText {
  std::shared_ptr<const Revisions::Chunk> chunk;
  std::shared_ptr<const std::string> text;  // its items as `store_to_text` writes them, comma-separated
};

// Appends `store_to_text(store)`, referring to the texts of `kept`: those of
// the chunks it holds from the last call are used again, and it then holds
// this store's. The text is valid while `kept` is not used again.
void append_store_text(json::PieceText& text, const Store& store, std::vector<ChunkText>& kept);

}  // namespace core::sync
