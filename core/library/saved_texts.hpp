#pragma once
// The text of each store as it was last saved: the scope store's kept whole
// with the stamp of the store it was written from, the library store's by
// its chunks. A change that leaves a store as it was (a song choice) writes
// the kept text again, and an edit of a song one chunk's: building a store's
// text from its thousands of revision texts, and gathering them in the file
// write, cost several times a plain write of the same bytes.

#include <string>
#include <vector>

#include "core/sync/chunk_texts.hpp"
#include "core/sync/store.hpp"

namespace core::library {

struct KeptStoreText {
  sync::Store::Stamp stamp;  // of the store the text was written from
  std::string text;
};

// `sync::store_to_text(store)`: the kept text while the store keeps its
// stamp, written anew into `kept` (in its own buffer) otherwise.
[[nodiscard]] const std::string& kept_store_text(const sync::Store& store, KeptStoreText& kept);

struct SavedTexts {
  // The library store's, by its chunks: an edit writes one chunk again.
  std::vector<sync::ChunkText> store;
  KeptStoreText scopes;  // the scope store's
};

}  // namespace core::library
