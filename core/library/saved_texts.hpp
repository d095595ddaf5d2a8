#pragma once
// The text of each store as it was last saved, by the store's chunks. A
// change that leaves a store as it was (a song choice) writes its kept text
// again, and an edit of a song one chunk's: building a store's text from its
// thousands of revision texts, and gathering them in the file write, cost
// several times a plain write of the same bytes.

#include <vector>

#include "core/sync/chunk_texts.hpp"

namespace core::library {

struct SavedTexts {
  std::vector<sync::ChunkText> store;   // the library store's
  std::vector<sync::ChunkText> scopes;  // the scope store's
};

}  // namespace core::library
