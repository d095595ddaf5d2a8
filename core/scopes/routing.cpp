/*
 * Picks the store an item key belongs to by its prefix alone: "scope_user:x" goes to the scope
 * store, while "scope_project:x" goes to the library store.
 */
#include "core/scopes/routing.hpp"

#include "core/scopes/records.hpp"

namespace core::scopes {

bool in_scope_store(std::string_view key) {
  return key.starts_with(user_prefix) || key.starts_with(personal_layer_prefix);
}

const sync::Store& store_for_key(const Data& document, std::string_view key) {
  return in_scope_store(key) ? document.scopes.store : document.store;
}

sync::Store& store_for_key(Data& document, std::string_view key) {
  return in_scope_store(key) ? document.scopes.store : document.store;
}

}  // namespace core::scopes
