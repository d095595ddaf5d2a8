#pragma once
// The heads that the front end must name as expected heads when it changes
// an item next.

#include <memory>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/sync/store.hpp"

namespace core::view {

// Every item key of `store` → the ids of its head revisions, ascending.
[[nodiscard]] json::Value head_map(const sync::Store& store);

// The same over the library store and the scope store together; a key in
// both takes the scope store's heads.
[[nodiscard]] json::Value item_head_map(const library::Data& document);
// The heads members of the items of one chunk of the library store,
// comma-separated: unchanged while the chunk is held.
struct ChunkHeads {
  std::shared_ptr<const sync::Revisions::Chunk> chunk;
  std::string text;
};

// Makes `kept` hold the heads of every chunk of `store`'s items, in order; a
// chunk it already held keeps its text.
void refresh_chunk_heads(const sync::Store& store, std::vector<ChunkHeads>& kept);

// The canonical text of `item_head_map(document)`, written without the value,
// where `chunks` are the library store's heads as `refresh_chunk_heads`
// leaves them.
void append_item_heads(std::string& out, const library::Data& document, const std::vector<ChunkHeads>& chunks);

}  // namespace core::view
