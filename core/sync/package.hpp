#pragma once
// Sync packages: a whole store of one library as a JSON value or as its
// canonical text, for carrying a library between devices.
//
// The readers only read; the import checks what they read. Their errors are
// for logs: callers answer every reading error with one message of their own.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

// The value form: `format`, `library` and `revisions`, each revision an
// object of `actor`, `id`, `parents` and `value` (null for a deletion).
[[nodiscard]] json::Value export_package(const Store& store);

// The text form: the store's canonical text, byte for byte as the library
// file holds it.
[[nodiscard]] std::string export_text(const Store& store);

// The canonical text of the value form (`export_package` written out), made
// from the revisions' kept texts without building the value.
[[nodiscard]] std::string export_value_text(const Store& store);

// The longest text form that is read at all.
inline constexpr std::size_t max_package_text_bytes = 6'291'456;

// `known`: as `store_from_value` takes it.
[[nodiscard]] json::Read<Store> package_from_value(json::Value value, const Store* known = nullptr);
// Refuses a text of more than `max_package_text_bytes` before reading it;
// `known`: as `read_store` takes it.
[[nodiscard]] json::Read<Store> package_from_text(std::string_view text, const Store* known = nullptr);

}  // namespace core::sync
