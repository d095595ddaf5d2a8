#pragma once
// Titles of song items: the title a value bears, and the titles of songs
// whose items are in conflict, which an import must not match: it would
// silently pick one of their versions.

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/sync/store.hpp"

namespace core::library {

// The `title` text of a song item's value; nullptr when the value is no
// object or its `title` is no text.
[[nodiscard]] const std::string* song_value_title(const json::Value& value);

// The `title` texts of the head values of every "song:" item with two or more
// heads; head values that are not objects or whose `title` is no text add
// nothing.
[[nodiscard]] std::set<std::string, std::less<>> conflicted_song_titles(const sync::Store& store);

// True when `title` equals, byte for byte, one of `conflicted_song_titles`.
[[nodiscard]] bool find_song_by_title(const sync::Store& store, std::string_view title);

}  // namespace core::library
