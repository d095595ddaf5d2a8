#include "core/scoping/routing.hpp"

namespace core::scopes {

const sync::Store& store_for_key(const Data& document, std::string_view key) {
  return in_scope_store(key) ? document.scopes.store : document.store;
}

sync::Store& store_for_key(Data& document, std::string_view key) {
  return in_scope_store(key) ? document.scopes.store : document.store;
}

}  // namespace core::scopes
