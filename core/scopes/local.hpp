#pragma once
// The scopes part of the library document: which personal profile and
// project this device shows, and the device-local scope store that holds
// personal profiles and song variants. The scope store is never merged into
// the library store.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/piece_text.hpp"
#include "core/sync/store.hpp"

namespace core::scopes {

inline constexpr std::string_view scope_store_library = "divadi-local-scopes-1";

struct Context {
  std::optional<std::string> user;
  std::optional<std::string> project;
  bool operator==(const Context&) const = default;
};

struct Local {
  Context context;
  sync::Store store;
};

// No profile, no project and an empty scope store.
[[nodiscard]] Local default_scopes();

// Readers of the library file's `scopes` and `context` members; the scope
// store's item values are taken over from `value`.
[[nodiscard]] json::Read<Local> local_from_json(json::Value value, const json::Annotations* notes);
[[nodiscard]] json::Read<Context> context_from_json(const json::Value& value, const json::Annotations* notes);

// `user` and `project`, each a text or null.
[[nodiscard]] json::Value context_to_value(const Context& context);

// The `scopes` member's text, with the scope store written by `store`.
using AppendStore = std::function<void(json::PieceText&, const sync::Store&)>;
void append_local_text(json::PieceText& text, const Local& local, const AppendStore& store);

}  // namespace core::scopes
