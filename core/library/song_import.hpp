#pragma once
// Taking a list of songs into the library in one change: each entry creates a
// song or updates the one song with its title. The import is all or nothing:
// a refused entry, commit or save leaves the live document and its file as
// they were.

#include <cstddef>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/save.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"

namespace core::library {

inline constexpr std::size_t max_import_songs = 2000;

// Imports the entries of the request body's `songs` member, commits each
// song under the document's `actor` and saves the library. `notes` are the
// annotations of the text the body was read from, so that an entry member
// given twice is refused; may be null. Answers the numbers of songs
// `created` and `updated`; the user's reply is the state view, which the
// caller builds from the saved document.
[[nodiscard]] Result<json::Value> import_songs(LibraryState& state, const json::Value& body,
                                               text::PlatformInputs& inputs, const json::Annotations* notes = nullptr);

}  // namespace core::library
