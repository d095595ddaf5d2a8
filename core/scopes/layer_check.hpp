#pragma once
// The rules of scope items: profile and project definitions, song variants
// and applying a variant to a song.

#include <string_view>

#include "core/json/value.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"
#include "core/scopes/records.hpp"

namespace core::scopes {

// A UUID text as id and a name of 1 to 80 characters without control
// characters or surrounding white space, else "Profiel-/projectnaam ongeldig".
[[nodiscard]] Result<void> validate_definition(const Definition& definition);

// The owner and song ids are UUID texts, the id is their variant id under
// `word` and every field is a variant field ("Songvariant ongeldig"); then
// the variant must apply to an empty template song.
[[nodiscard]] Result<void> validate_layer(const Layer& layer, std::string_view word);

// `song` with the variant's fields in place of its own. Fails with
// "Veld mag niet in een songvariant", "Variantveld heeft een ongeldig type"
// or the song check's message; an empty `fields` gives the song unchanged.
[[nodiscard]] Result<records::Song> apply_layer(const Layer& layer, const records::Song& song);

// The check of one scope item under `key`: a definition or a variant of the
// project scope (`project`) or the personal one, read, checked and stored
// under its own id.
[[nodiscard]] Result<void> check_scope_item(std::string_view key, const json::Value& value, bool project);

}  // namespace core::scopes
