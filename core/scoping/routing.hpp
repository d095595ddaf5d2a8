#pragma once
// Which store of the library document an item key addresses: personal items
// live in the device's scope store, every other item in the library store.

#include <string_view>

#include "core/library/document.hpp"
#include "core/scopes/records.hpp"
#include "core/sync/store.hpp"

namespace core::scoping {

[[nodiscard]] const sync::Store& store_for_key(const library::Data& document, std::string_view key);
[[nodiscard]] sync::Store& store_for_key(library::Data& document, std::string_view key);

}  // namespace core::scoping
