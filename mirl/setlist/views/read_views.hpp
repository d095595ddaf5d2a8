#pragma once
// The assistant's read-only tools on the setlist side, over the combined
// status object of one request:
// - "app_status" ({}): device, current song and set, follow and output state;
// - "read_setlist" ({"scope"}): "huidige_zezododa" (the active set and all
//   songs), "alle_zezododaen" (all sets and songs) or "huidig_nummer" (the
//   current song);
// - "read_agenda" ({"days": 1..120}): at most 60 appointments that run
//   between now and the horizon, by start.
// Records are summarised by fixed member lists; values are copied as they
// stand, a missing one as null in the answers' own members. Pure: no lock,
// no state; the clock is read once per call (or passed in).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace mirl::setlist {

inline constexpr std::size_t max_agenda_events = 60;
// The members of a song that the summaries copy: every member of a song that
// any of the assistant's tools reads (song control reads two of them).
inline constexpr std::array<std::string_view, 7> song_fields = {
    "id", "title", "artist", "key", "bpm", "duration_seconds", "time_signature"};
inline constexpr std::int64_t max_agenda_days = 120;

// The answer of the tool, or "Bibliotheek nog niet klaar" / "Zezododaen nog
// niet klaar" (no `songs` / `sets` array, checked first for every tool),
// "Onbekende zezododaweergave" (a one-member `read_setlist` input with
// another scope), "Onbekende Zezododa-leesfunctie" (any other tool or
// input).
[[nodiscard]] core::Result<core::json::Value> read_views(const core::json::Value& status, std::string_view tool,
                                                         const core::json::Value& input);
[[nodiscard]] core::Result<core::json::Value> read_views_at(const core::json::Value& status, std::string_view tool,
                                                            const core::json::Value& input, std::int64_t now);

// The member `name` of an object, or null when it is missing or `value` is
// no object. The reference borrows from `value` (or a static null).
[[nodiscard]] const core::json::Value& member_or_null(const core::json::Value& value, std::string_view name);

// The first song (set) whose `id` equals the status's `current`
// (`active_set`) as JSON values; none when nothing matches.
[[nodiscard]] const core::json::Value* find_current_song(const core::json::Value& songs,
                                                         const core::json::Value& status);
[[nodiscard]] const core::json::Value* find_active_set(const core::json::Value& sets, const core::json::Value& status);

// The members of `fields` that `record` has, copied; {} for a non-object.
[[nodiscard]] core::json::Value pick_fields(const core::json::Value& record, std::span<const std::string_view> fields);
[[nodiscard]] core::json::Value summarise_songs(const core::json::Value& songs);
[[nodiscard]] core::json::Value summarise_sets(const core::json::Value& sets);

// An appointment time as Unix seconds: an RFC 3339 date-time ("T", "t" or a
// space between date and time; fraction dropped), else a "YYYY-MM-DD" date
// at 00:00 UTC; none for anything else.
[[nodiscard]] std::optional<std::int64_t> parse_agenda_time(const core::json::Value& value);

// (start, appointment) of the appointments that end at or after `now` and
// start at or before `horizon`, in agenda order; the pointers borrow from
// `agenda`.
using WindowPair = std::pair<std::int64_t, const core::json::Value*>;
[[nodiscard]] std::vector<WindowPair> appointments_in_window(const core::json::Value* agenda, std::int64_t now,
                                                             std::int64_t horizon);
// The summaries of the first 60 pairs.
[[nodiscard]] core::json::Value summarise_appointments(std::span<const WindowPair> sorted);

}  // namespace mirl::setlist
