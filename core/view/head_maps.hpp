#pragma once
// The heads that the front end must name as expected heads when it changes
// an item next.

#include <string>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/sync/store.hpp"

namespace core::view {

// Every item key of `store` → the ids of its head revisions, ascending.
[[nodiscard]] json::Value head_map(const sync::Store& store);

// The same over the library store and the scope store together; a key in
// both takes the scope store's heads.
[[nodiscard]] json::Value item_head_map(const library::Data& document);
// The canonical text of `item_head_map(document)`, written without the value.
void append_item_heads(std::string& out, const library::Data& document);

}  // namespace core::view
