#pragma once
// A library document with a selected profile and project, and builders for
// their variants, for the scope and view tests.

#include <optional>
#include <string>

#include "core/library/document.hpp"
#include "core/scopes/records.hpp"
#include "core/tests/sync/item_values.hpp"

namespace core::scopes::fixtures {

using sync::fixtures::put;
using sync::fixtures::song_id;

inline constexpr const char* profile_id = "1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f";
inline constexpr const char* project_id = "7d8e9f0a-1b2c-4d3e-8f4a-5b6c7d8e9f0a";

inline Layer layer_of(std::string_view word, const std::string& owner, json::Value fields,
                      const std::string& song = song_id) {
  return Layer{variant_id(word, owner, song), song, owner, std::move(fields)};
}

inline std::string layer_key(const Layer& layer, bool project) {
  return std::string(scope_keys(project).layer_prefix) + layer.id;
}

// A document that selects a stored profile and a stored project.
inline library::Data scoped_document() {
  library::Data document = library::first_start_document("5f0c3a6e-2b1d-4c8e-9a7f-6e5d4c3b2a19");
  put(document.scopes.store, std::string(user_prefix) + profile_id, definition_to_value({profile_id, "Ik"}));
  put(document.store, std::string(project_prefix) + project_id, definition_to_value({project_id, "Band"}));
  document.scopes.context = {profile_id, project_id};
  return document;
}

}  // namespace core::scopes::fixtures
