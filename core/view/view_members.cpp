/*
 * Lays the selected scopes over songs and builds the `view` member as plain values. scoped_songs
 * collects the shown songs with the ids and messages of those that failed; view_members is handed
 * such ids and messages and does no scoping itself.
 */
#include "core/view/view_members.hpp"

#include "core/scopes/records.hpp"
#include "core/scoping/view.hpp"
#include "core/view/head_maps.hpp"
#include "core/view/scope_owners.hpp"

namespace core::view {

ScopedSongs scoped_songs(const library::Data& document, const std::vector<records::Song>& songs) {
  ScopedSongs scoped;
  for (const records::Song& song : songs) {
    auto shown = scoping::scope_view(document, song, true);
    if (shown.ok()) {
      scoped.display_songs.push_back(records::song_to_value(*shown));
      continue;
    }
    // A failed song still gets an entry, its stored form, so `display_songs` keeps the length and
    // order of `songs`: of three songs with the second failing, three are listed and one is
    // blocked.
    scoped.display_songs.push_back(records::song_to_value(song));
    scoped.blocked.push_back(song.id);
    scoped.errors.insert(shown.error().message);
  }
  return scoped;
}

json::Value view_members(const library::Data& document, json::Value blocked,
                         const std::set<std::string, std::less<>>& errors) {
  json::Value view = json::Value::object();
  view["blocked"] = std::move(blocked);
  view["context"] = scopes::context_to_value(document.scopes.context);
  view["errors"] = json::Value(errors);
  view["local_heads"] = head_map(document.scopes.store);
  view["projects"] = scope_owners_value(list_scope_owners(document.store, scopes::project_prefix));
  view["users"] = scope_owners_value(list_scope_owners(document.scopes.store, scopes::user_prefix));
  return view;
}

}  // namespace core::view
