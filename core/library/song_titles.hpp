#pragma once
// Titles of songs whose items are in conflict. An import must not match a
// title against such an item: it would silently pick one of its versions.

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/sync/store.hpp"

namespace core::library {

// The `title` texts of the head values of every "song:" item with two or more
// heads; head values that are not objects or whose `title` is no text add
// nothing.
[[nodiscard]] std::set<std::string, std::less<>> conflicted_song_titles(const sync::Store& store);

// True when `title` equals, byte for byte, one of `conflicted_song_titles`.
[[nodiscard]] bool find_song_by_title(const sync::Store& store, std::string_view title);

}  // namespace core::library
