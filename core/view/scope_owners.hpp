#pragma once
// The personal profiles and projects that the scope picker offers.

#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/scopes/records.hpp"
#include "core/sync/store.hpp"

namespace core::view {

// The records under `prefix` ("scope_user:" in the scope store,
// "scope_project:" in the library store) that have one current version
// reading as a profile or project; others are left out without a message.
// Ordered by lower-cased name, byte-wise, then by id.
[[nodiscard]] std::vector<scopes::Definition> list_scope_owners(const sync::Store& store, std::string_view prefix);

// An array of objects with `id` and `name`.
[[nodiscard]] json::Value scope_owners_value(const std::vector<scopes::Definition>& owners);

}  // namespace core::view
