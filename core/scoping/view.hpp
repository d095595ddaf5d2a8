#pragma once
// A song as this device shows it: the shared song, then the selected
// project's variant, then the selected profile's variant, each later layer
// winning for the fields it sets.

#include <optional>
#include <string_view>

#include "core/library/document.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"
#include "core/scopes/records.hpp"
#include "core/sync/store.hpp"

namespace core::scoping {

inline constexpr std::string_view user_word = "scope_user";
inline constexpr std::string_view project_definition_word = "scope_project";

// The definition stored under `word` ":" `id`: none when no id is selected;
// a message when the item is missing, deleted or in conflict, or does not
// read. Not checked again here.
[[nodiscard]] Result<std::optional<scopes::Definition>> selected_definition(const sync::Store& store,
                                                                            std::string_view word,
                                                                            const std::optional<std::string>& id);

struct Selection {
  std::optional<scopes::Definition> profile;
  std::optional<scopes::Definition> project;
};

// The selected profile (scope store), then the selected project (library
// store).
[[nodiscard]] Result<Selection> selected_definitions(const library::Data& document);

// The item key of the variant of `song_id` owned by `owner_id` in the scope
// `word`.
[[nodiscard]] std::string layer_key(std::string_view word, std::string_view owner_id, std::string_view song_id);

// The variant of `song_id` owned by `owner_id` in the scope `word`: none when
// it is missing or deleted, a message when it is in conflict or unreadable.
[[nodiscard]] Result<std::optional<scopes::Layer>> find_layer(const sync::Store& store, std::string_view word,
                                                              std::string_view owner_id, std::string_view song_id);

// The song in the project view, and with `with_personal` in the personal
// view laid over it.
[[nodiscard]] Result<records::Song> scope_view(const library::Data& document, const records::Song& song,
                                               bool with_personal);

}  // namespace core::scoping
