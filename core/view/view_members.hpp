#pragma once
// The state view's account of the scopes: the songs as the selected profile
// and project show them, and the `view` member with what the scope picker
// needs.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/records/song.hpp"

namespace core::view {

struct ScopedSongs {
  json::Value display_songs = json::Value::array();  // one per song, in song order
  json::Value blocked = json::Value::array();        // ids of the songs shown unchanged
  std::set<std::string, std::less<>> errors;         // why, each message once
};

// Each of `songs` with the project's and then the profile's variant laid
// over it; a song whose variants cannot be used is shown as stored.
[[nodiscard]] ScopedSongs scoped_songs(const library::Data& document, const std::vector<records::Song>& songs);

// `blocked`, `errors` (byte order), `context`, `local_heads` (the scope
// store's heads), `projects` and `users`.
[[nodiscard]] json::Value view_members(const library::Data& document, json::Value blocked,
                                       const std::set<std::string, std::less<>>& errors);

}  // namespace core::view
