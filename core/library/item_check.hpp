#pragma once
// The item check of a library store: every stored value, not only the
// current ones, must be a sound record of its item's kind and stand under
// its own key. Stores from elsewhere and the store read at start-up pass it
// before they are taken in.

#include "core/result.hpp"
#include "core/sync/store.hpp"

namespace core::library {

// The store check, then every revision with a value in key and revision-id
// order, by the kind of its key ("Onbekend bibliotheekitem" for no known
// kind). Deletions pass whatever their key. Changes nothing.
[[nodiscard]] Result<void> import_values(const sync::Store& store);

// The same check under the name by which the cloud client runs it.
[[nodiscard]] Result<void> validate_and_import(const sync::Store& store);

}  // namespace core::library
