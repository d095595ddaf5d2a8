#pragma once
// Which store of the library document an item key addresses: personal items
// live in the device's scope store, every other item in the library store.

#include <string_view>

#include "core/library/document.hpp"
#include "core/scopes/records.hpp"
#include "core/sync/store.hpp"

namespace core::scopes {

[[nodiscard]] const sync::Store& store_for_key(const Data& document, std::string_view key);
[[nodiscard]] sync::Store& store_for_key(Data& document, std::string_view key);

}  // namespace core::scopes
