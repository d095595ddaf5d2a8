/*
 * Maps an item key to its store, with one overload for reading and one that lets the caller change
 * the store.
 */
#include "core/scoping/routing.hpp"

namespace core::scoping {

const sync::Store& store_for_key(const library::Data& document, std::string_view key) {
  return scopes::in_scope_store(key) ? document.scopes.store : document.store;
}

sync::Store& store_for_key(library::Data& document, std::string_view key) {
  return scopes::in_scope_store(key) ? document.scopes.store : document.store;
}

}  // namespace core::scoping
