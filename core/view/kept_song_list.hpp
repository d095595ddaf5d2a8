#pragma once
// The kept current song list of a library access, for the show-time readers
// that take one (`core::show::named_song_list`).

#include "core/show/song_list.hpp"
#include "core/view/library_access.hpp"

namespace core::view {

// `access.song_position`; valid only while the library lock is held.
[[nodiscard]] inline core::show::CurrentList kept_song_list(LibraryAccess& access) {
  return [&access](std::uint64_t now) { return access.song_position(now); };
}

}  // namespace core::view
