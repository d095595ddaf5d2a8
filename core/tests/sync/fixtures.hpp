#pragma once
// Small builders for hand-made revisions and stores in the sync tests.

#include <initializer_list>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/sync/revision.hpp"
#include "core/sync/store.hpp"

namespace core::sync::fixtures {

inline Revision make(std::string item, std::string actor, RevisionIds parents = {},
                     std::optional<json::Value> value = json::Value("waarde")) {
  return Revision(std::move(item), std::move(actor), std::move(parents), std::move(value));
}

// Files `revision` in the store under `stored_as` in the item `item`.
inline void file(Store& store, const std::string& item, const std::string& stored_as, const Revision& revision) {
  const auto existing = store.revisions().find(item);
  ItemRevisions revisions = existing == store.revisions().end() ? ItemRevisions{} : existing->second;
  revisions.insert_or_assign(stored_as, revision);
  store.set_item(item, std::move(revisions));
}

// Files `revision` under its own id in its own item.
inline void add(Store& store, const Revision& revision) {
  file(store, revision.id(), revision.revision_id(), revision);
}

inline Store store_of(std::initializer_list<Revision> revisions, std::string library = "lib-1") {
  Store store(std::string(store_format), std::move(library));
  for (const auto& revision : revisions) add(store, revision);
  return store;
}

}  // namespace core::sync::fixtures
