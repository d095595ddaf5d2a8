#pragma once
// A list of titles that becomes a new set list: titles the library holds
// take their song, the others get a new one, and the new set list becomes
// the active one.

#include <cstddef>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"

namespace core::actions {

inline constexpr std::size_t max_import_titles = 300;

struct TitleList {
  std::string name;                 // trimmed
  std::vector<std::string> titles;  // trimmed, different from each other, in the given order
};

// The body's `songs` (1 to 300 texts, else "Gebruik1..300 titels") and its
// optional `name` ("Mijn zezododa" when it is no text), both trimmed of white
// space at their ends. A name left empty or longer than 80 characters answers
// "Zezododanaam ongeldig"; an element that is no text "Titel ongeldig"; a
// title left empty, longer than 80 characters, with a control character or
// equal to an earlier one "Titels moeten geldig en uniek zijn".
[[nodiscard]] Result<TitleList> read_title_list(const json::Value& body);

// Commits into `working` the song of every title (the first song with that
// exact title, else a new one) over its current heads, then the new set list
// of those songs, makes it the active set list, keeps the current song only
// when the set list holds it, clears the current index and checks the whole
// store. On failure `working` is left half changed; the caller drops it.
[[nodiscard]] Result<void> add_title_list(library::Data& working, const TitleList& list, text::PlatformInputs& inputs);

}  // namespace core::actions
