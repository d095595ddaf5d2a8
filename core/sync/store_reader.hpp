#pragma once
// Reading a store from JSON text or from a JSON value.
//
// A store is an object with `format`, `library` and `revisions` (other
// members skipped), or an array of exactly those three. `revisions` maps item
// keys to objects that map revision ids to revisions; where a key occurs twice
// at either level the later entry replaces the earlier. A revision is an
// object with `id`, `actor`, `parents` and an optional `value` (other members
// skipped), or an array of exactly those four. A declared member given twice
// in the text refuses the store. Reading checks nothing beyond these shapes:
// callers run the store check, and put read errors in their own words.

#include <cstddef>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

// A `known` store (or null) spares the work of revisions it already holds:
// where it files a revision with the same members under the same item and
// id, the read store shares that revision instead of making it (its text and
// its hash) again, and a canonical text is read mostly by comparing bytes
// (`read_canonical_store`). The store read is the same either way.

// Reads a store from JSON text of at most `max_bytes` bytes.
[[nodiscard]] json::Read<Store> read_store(std::string_view text, std::size_t max_bytes, const Store* known = nullptr);

// Reads a store from `value`, whose item values it takes over. `notes` are
// the annotations of the text the value was read from, or null.
[[nodiscard]] json::Read<Store> store_from_value(json::Value value, const json::Annotations* notes,
                                                 const Store* known = nullptr);

// Reads one revision from `value`, whose item value it takes over; `held`
// is what the known store files under the same item and id, or null.
[[nodiscard]] json::Read<Revision> revision_from_value(const json::Value& value, const json::Annotations* notes,
                                                       const Revision* held);

// Reads one revision from `value` as revision_from_value does, with
// `text` and `revision_id` as its canonical text and id, taken as they
// stand (see Revision::as_written).
[[nodiscard]] json::Read<Revision> revision_as_written(const json::Value& value, std::string text,
                                                       std::string revision_id);

// Reads an array of revision ids as a set: every element must be a text, and
// an id listed twice counts once.
[[nodiscard]] json::Read<RevisionIds> revision_ids_from_value(const json::Value& value, const json::Annotations* notes);

}  // namespace core::sync
