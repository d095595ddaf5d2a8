#pragma once
// The scope items: personal profiles and projects (`Definition`) and song
// variants (`Layer`), their item keys, their JSON forms and variant ids.
//
// Profiles and personal variants live in the device's scope store; projects
// and project variants are shared items of the library store.

#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::scopes {

inline constexpr std::string_view personal_word = "personal";
inline constexpr std::string_view project_word = "project";

inline constexpr std::string_view user_prefix = "scope_user:";
inline constexpr std::string_view personal_layer_prefix = "personal_override:";
inline constexpr std::string_view project_prefix = "scope_project:";
inline constexpr std::string_view project_layer_prefix = "project_override:";

// A personal profile or a project.
struct Definition {
  std::string id;
  std::string name;
  bool operator==(const Definition&) const = default;
};

// A song variant: display fields of one song as one profile or project shows
// them.
struct Layer {
  std::string id;
  std::string song_id;
  std::string owner_id;
  json::Value fields = json::Value::object();  // song member name → value
  bool operator==(const Layer&) const = default;
};

// The item-key prefixes of one scope: the personal one (profile, personal
// variants) or the project one.
struct ScopeKeys {
  std::string_view word;
  std::string_view definition_prefix;
  std::string_view layer_prefix;
};

[[nodiscard]] constexpr ScopeKeys scope_keys(bool project) {
  return project ? ScopeKeys{project_word, project_prefix, project_layer_prefix}
                 : ScopeKeys{personal_word, user_prefix, personal_layer_prefix};
}

// True for keys that begin with "scope_user:" or "personal_override:": the
// items of the device's scope store.
[[nodiscard]] constexpr bool in_scope_store(std::string_view key) {
  return key.starts_with(user_prefix) || key.starts_with(personal_layer_prefix);
}

// Both read an object, or the array of the field values in field order;
// every field is required and an unknown one refused; `fields` must be an
// object.
[[nodiscard]] json::Read<Definition> definition_from_value(const json::Value& value,
                                                           const json::Annotations* notes = nullptr);
[[nodiscard]] json::Read<Layer> layer_from_value(const json::Value& value, const json::Annotations* notes = nullptr);

[[nodiscard]] json::Value definition_to_value(const Definition& definition);
[[nodiscard]] json::Value layer_to_value(const Layer& layer);

// The name-based UUID of "divadi-display-layer-1:" word ":" owner ":" song,
// the texts taken exactly as given: one variant per song and owner.
[[nodiscard]] std::string variant_id(std::string_view word, std::string_view owner_id, std::string_view song_id);

}  // namespace core::scopes
