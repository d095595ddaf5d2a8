#pragma once
// The song display record that the title link sends to the recorder app:
// the current song, its place in the running list, and how it and the next
// song are shown to the bass and guitar players. Built afresh from the
// library at every call; it only reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/show/position_records.hpp"
#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/show/song_lookup.hpp"
#include "core/show/song_list.hpp"
#include "core/records/song.hpp"

namespace core::song_display {

inline constexpr std::string_view recorder_protocol = "divadi-recorder-1";

// {"display", "recorder", "title"}, every member present (missing values as
// the empty text or 0). The list is the position's set list at `now`
// (seconds since 1970 UTC; smart lists evaluated then), or all songs by
// title; the next song follows the current one round the list. Nothing when
// the position names no current song, a song this library lacks (or holds
// in conflict), or a set list it lacks. The two songs come from `songs`,
// the library's kept index, and the list from `current` where it can
// (`show::named_song_list`), so no other song is read.
[[nodiscard]] std::optional<json::Value> song_display_value(const library::Data& document, show::SongIndex& songs,
                                                            const show::StampedPosition& stamped, std::uint64_t now,
                                                            const show::CurrentList& current = {});

// The id of the song after `place` round `list`; none without a place.
[[nodiscard]] const std::string* next_in_list(const std::vector<std::string>& list, std::optional<std::size_t> place);

// The same record for `song` at `place` in its list (none: not in it, so
// index 1 and no next song), with `next` (none: no next song), and the
// recorder member stamped with `session` and `event`.
[[nodiscard]] json::Value song_display_at(const records::Song& song, const records::Song* next,
                                          std::optional<std::size_t> place, const std::string& session,
                                          std::uint64_t event);

}  // namespace core::song_display
