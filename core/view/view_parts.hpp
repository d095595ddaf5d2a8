#pragma once
// The parts of the state view that both of its builders make alike: the
// plain view value of `library_view` and the kept texts of `view_pieces`.

#include <vector>

#include "core/live/live_library.hpp"
#include "core/agenda/event.hpp"
#include "core/json/value.hpp"
#include "core/records/song.hpp"

namespace core::view {

// Every member that comes straight from the document, the agenda and the
// show-time fields: all but `songs`, `display_songs`, `sets`,
// `smart_lists`, `playback_songs`, `current_index`, `conflict_items`,
// `conflicts`, `item_heads`, `view`, `devices` and `presets`. `events` is
// the collected agenda.
[[nodiscard]] json::Value plain_view_members(const live::LiveLibrary& live, const std::vector<agenda::Event>& events);

// `devices` and `presets`: the library's listings, which only the current
// items under their key prefixes decide.
[[nodiscard]] json::Value devices_value(const library::Data& document);
[[nodiscard]] json::Value presets_value(const library::Data& document);

// `conflict_items` (a summary of each item in conflict, the library store's
// first) and `conflicts` (their keys); `songs` are the valid songs.
[[nodiscard]] json::Value conflict_members(const library::Data& document, const std::vector<records::Song>& songs);

[[nodiscard]] json::Value optional_number_value(const std::optional<std::uint64_t>& number);

}  // namespace core::view
