#include "core/show/set_timing.hpp"

#include <algorithm>
#include <optional>

#include "core/scoping/messages.hpp"
#include "core/show/messages.hpp"
#include "core/show/song_lookup.hpp"
#include "core/smartlists/setlist_check.hpp"

namespace core::show {
namespace {

// Every kind but "set" is a pause.
bool is_set_break(const records::SetBreak& b) { return b.kind == "set"; }

// A duration of 0 is as unknown as a missing one.
std::optional<std::uint16_t> known_duration(const records::Song& song) {
  if (song.duration_seconds && *song.duration_seconds > 0) return song.duration_seconds;
  return std::nullopt;
}

// The first position that is not counted.
std::uint64_t end_position(const records::Setlist& setlist, std::uint64_t from, bool until_break) {
  std::uint64_t end = setlist.songs.size();
  if (!until_break) return end;
  for (const records::SetBreak& b : setlist.breaks)
    if (is_set_break(b) && b.before_index > from) end = std::min(end, b.before_index);
  return end;
}

// Whether the set that `from` stands in is left out: the last set break at
// or before it decides.
bool excluded_at(const records::Setlist& setlist, std::uint64_t from) {
  bool excluded = false;
  if (from == 0) return excluded;
  for (const records::SetBreak& b : setlist.breaks)
    if (is_set_break(b) && b.before_index <= from) excluded = b.exclude_duration;
  return excluded;
}

struct Walk {
  std::uint64_t seconds = 0;
  std::uint64_t songs = 0;
  std::uint64_t pauses = 0;
  std::uint64_t set_breaks = 0;
  std::uint64_t linked = 0;
  bool excluded = false;
};

// The breaks before position `p`, in list order. A set break counts only
// between two counted sets: after a counted song, and not straight after a
// left-out set unless a set break was counted before.
void take_breaks(Walk& walk, const records::Setlist& setlist, std::uint64_t p, bool stop_at_set_break) {
  for (const records::SetBreak& b : setlist.breaks) {
    if (b.before_index != p) continue;
    if (!is_set_break(b)) {
      if (walk.excluded) continue;
      walk.seconds += b.duration_seconds;
      ++walk.pauses;
      continue;
    }
    if (stop_at_set_break) return;
    if (b.exclude_duration) {
      walk.excluded = true;
      continue;
    }
    if (walk.songs > 0 && (!walk.excluded || walk.set_breaks > 0)) {
      walk.seconds += b.duration_seconds;
      ++walk.set_breaks;
    }
    walk.excluded = false;
  }
}

// A pause, a set break or a link takes the place of one changeover gap.
std::uint64_t gaps(const Walk& walk) {
  if (walk.songs < 2) return 0;
  const std::uint64_t joined = walk.pauses + walk.linked + walk.set_breaks;
  return walk.songs - 1 > joined ? walk.songs - 1 - joined : 0;
}

}  // namespace

Result<std::uint32_t> set_duration(const records::Setlist& setlist, const std::vector<records::Song>& songs,
                                   std::uint64_t from, bool until_break) {
  CORE_CHECK(smartlists::spec_of_setlist(setlist));
  if (from > setlist.songs.size()) return fail(messages::invalid_start_position);
  const records::Timing& timing = setlist.timing;
  const std::uint64_t end = end_position(setlist, from, until_break);
  Walk walk;
  walk.excluded = excluded_at(setlist, from);
  for (std::uint64_t p = from;; ++p) {
    // The breaks at a later start belong to the part before it.
    if (p != from || from == 0) take_breaks(walk, setlist, p, until_break && p == end);
    if (p == end) break;
    if (walk.excluded) continue;
    if (p > from && std::find(timing.linked.begin(), timing.linked.end(), p) != timing.linked.end()) {
      walk.seconds += timing.between_linked;
      ++walk.linked;
    }
    const records::Song* song = find_song(songs, setlist.songs[p]);
    if (song == nullptr) return fail(messages::duration_unknown);
    walk.seconds += known_duration(*song).value_or(timing.default_song);
    ++walk.songs;
  }
  walk.seconds += gaps(walk) * timing.between_songs;
  // The set list check bounds songs, breaks and seconds far below 2^32.
  return static_cast<std::uint32_t>(walk.seconds);
}

Result<json::Value> set_plan(const records::Setlist& setlist, const std::vector<records::Song>& songs,
                             std::uint64_t from, bool until_break) {
  CORE_TRY(const std::uint32_t seconds, set_duration(setlist, songs, from, until_break));
  const std::uint64_t until = end_position(setlist, from, until_break);
  std::uint64_t unknown = 0;
  std::uint64_t defaulted = 0;
  bool excluded = false;
  for (std::uint64_t j = 0; j < until; ++j) {
    for (const records::SetBreak& b : setlist.breaks)
      if (is_set_break(b) && b.before_index == j) excluded = b.exclude_duration;
    if (j < from || excluded) continue;
    const records::Song* song = find_song(songs, setlist.songs[j]);
    if (song == nullptr) return fail(scoping::messages::song_missing_or_conflict);
    if (known_duration(*song)) continue;
    ++(setlist.timing.default_song > 0 ? defaulted : unknown);
  }
  return json::Value{
      {"defaulted", defaulted}, {"from", from}, {"seconds", seconds}, {"unknown", unknown}, {"until", until}};
}

}  // namespace core::show
