#pragma once
// The canonical text of a store in pieces, one per chunk of its items, kept
// from one writing to the next: a chunk that is held never changes, so after
// an edit only the edited item's chunk is written again. Each piece is one
// text of its own, so that a store is written in a few large pieces.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json/piece_text.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

// Makes `kept` hold one entry per chunk of `items`, in order, each an
// aggregate of the chunk and what `make(chunk)` made of it: an entry that
// `kept` already holds for the same chunk is taken over, since a held chunk
// never changes.
template <class Kept, class Make>
void refresh_by_chunk(const Revisions& items, std::vector<Kept>& kept, Make&& make) {
  std::vector<Kept> now;
  now.reserve(items.chunk_count());
  std::size_t at = 0;
  for (std::size_t i = 0; i < items.chunk_count(); ++i) {
    auto chunk = items.chunk(i);
    // Both lists of chunks are in key order: the same chunk is found in step.
    const std::string& first = chunk->begin()->first;
    while (at < kept.size() && kept[at].chunk->rbegin()->first < first) ++at;
    if (at < kept.size() && kept[at].chunk == chunk) {
      now.push_back(std::move(kept[at++]));
    } else {
      auto made = make(*chunk);
      now.push_back(Kept{std::move(chunk), std::move(made)});
    }
  }
  kept = std::move(now);
}

struct ChunkText {
  std::shared_ptr<const Revisions::Chunk> chunk;
  // Its items as `store_to_text` writes them, comma-separated.
  std::shared_ptr<const std::string> text;
};

// Appends `store_to_text(store)`, referring to the texts of `kept`: those of
// the chunks it holds from the last call are used again, and it then holds
// this store's. The text is valid while `kept` is not used again.
void append_store_text(json::PieceText& text, const Store& store, std::vector<ChunkText>& kept);

}  // namespace core::sync
