#pragma once
// The text of each store as it was last saved, kept whole with the stamp of
// the store it was written from. A change that leaves a store as it was (a
// song choice) writes that one kept text again: building a store's text from
// its thousands of revision texts, and gathering them in the file write,
// cost several times a plain write of the same bytes.

#include <string>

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
  KeptStoreText store;   // the library store's
  KeptStoreText scopes;  // the scope store's
};

}  // namespace core::library
