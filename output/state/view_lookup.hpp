#pragma once
// Small lookups in the JSON values that the output reads: request bodies,
// the library's document and the peer status.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/live/live_library.hpp"

namespace output {

// The member `key` of an object; null when `value` is no object or lacks it.
[[nodiscard]] const core::json::Value& member_or_null(const core::json::Value& value, std::string_view key);

// True when the member `key` of an object is JSON true.
[[nodiscard]] inline bool is_true(const core::json::Value& value, std::string_view key) {
  return member_or_null(value, key) == core::json::Value(true);
}

// The title of the song `song_id` as the state view's "songs" shows it, or
// "Nummer" when there is none; an empty title stays empty.
[[nodiscard]] std::string song_title(core::live::LiveLibrary& live, const std::string& song_id);

}  // namespace output
