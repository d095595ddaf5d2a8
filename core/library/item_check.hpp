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

// The same for a store read beside `held`, the library it goes into: a
// revision that shares its body with the one `held` files under the same
// item and id passed this check when it came into `held` (every revision
// reaches a library only after it), and is not checked again. The result is
// that of `import_values(store)`.
[[nodiscard]] Result<void> import_values(const sync::Store& store, const sync::Store& held);

// The same check under the name by which the cloud client runs it.
[[nodiscard]] Result<void> validate_and_import(const sync::Store& store);

}  // namespace core::library
