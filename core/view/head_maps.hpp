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

// The canonical text of `item_head_map(document)`, written without the value.
// The library store's chunks that `kept` holds give their text from there
// (where the scope store has no key among theirs); `kept` then holds this
// store's chunks.
void append_item_heads(std::string& out, const library::Data& document, std::vector<ChunkHeads>& kept);

}  // namespace core::view
