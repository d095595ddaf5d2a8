#pragma once
// The live library: the library document with where it is saved, and the
// show-time fields kept beside it that are never saved. Everything here is
// reached only under the lock that the caller of `run_action` holds, so
// nothing needs atomics; every field starts empty when the program starts.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/show/position_records.hpp"
#include "core/show/song_lookup.hpp"
#include "core/library/save.hpp"

namespace core::live {

// One accepted song choice.
struct SelectionEvent {
  std::string event_id;  // a new UUID text, or "snapshot:" and one for a title-link snapshot
  std::string song_id;
  std::string title;
  friend bool operator==(const SelectionEvent&, const SelectionEvent&) = default;
};

inline constexpr std::size_t max_selection_events = 100;

// What preset navigation remembers of the current song's sends. It holds
// only for the library and the output's song selection it was made for:
// `context` and `generation` tell which, and a mismatch starts afresh.
struct PresetSends {
  std::optional<std::size_t> last_sent;                 // into the current song's attached presets
  std::map<std::string, bool, std::less<>> pair_sides;  // preset id → its on side went out last
  std::string context;
  std::uint64_t generation = 0;
};

// The mixer-app title link: off at every start, whatever the document says;
// `delivered` holds the event ids already sent and is never pruned.
struct TitleLinkState {
  bool enabled = false;
  std::set<std::string, std::less<>> delivered;
};

struct LiveLibrary {
  library::LibraryState library;
  std::optional<std::size_t> preset_cursor;  // into the current song's attached presets
  PresetSends preset_sends;
  std::deque<SelectionEvent> events;    // oldest first, at most max_selection_events
  std::uint64_t position_sequence = 0;  // saturating
  std::uint64_t selection_counter = 0;  // saturating
  TitleLinkState title_link;
  // Identifies this library state in every position stamp it makes.
  std::string session;
  std::optional<show::ShowPosition> last_stamped_position;
  // Renewed when a peer session starts following afresh.
  std::string follow_id;
  // Names this library state in the song titles the recorder app gets; it
  // is not the session of the position stamps.
  std::string recorder_session;
  // The songs by id, for `find_song` below.
  show::SongIndex songs;

  [[nodiscard]] library::Data& document() { return library.document; }
  [[nodiscard]] const library::Data& document() const { return library.document; }
};

// `show::find_song(live.document(), id)`, from the kept index.
[[nodiscard]] inline std::optional<records::Song> find_song(LiveLibrary& live, std::string_view id) {
  return live.songs.find(live.document(), id);
}

// A new song, or a new set list, leaves the preset navigation of the old one.
inline void clear_preset_navigation(LiveLibrary& live) {
  live.preset_cursor.reset();
  live.preset_sends = {};
}

// Counters that must never wrap.
inline void saturating_increment(std::uint64_t& counter) {
  if (counter != UINT64_MAX) ++counter;
}

}  // namespace core::live
