#include "core/view/library_view.hpp"

#include <vector>

#include "core/library/collect_events.hpp"
#include "core/library/library_lists.hpp"
#include "core/show/current_song.hpp"
#include "core/show/set_display.hpp"
#include "core/show/smart_lists_value.hpp"
#include "core/view/array_value.hpp"
#include "core/view/head_maps.hpp"
#include "core/view/view_members.hpp"
#include "core/view/view_parts.hpp"

namespace core {

json::Value library_view(const LiveLibrary& live, std::uint64_t now) {
  const Data& document = live.document();
  const auto songs = all_songs(document);
  const auto setlists = all_setlists(document);
  const auto events = agenda::collect_events(document);
  auto displays = setlist_displays(setlists, songs, events, now);
  json::Value view = plain_view_members(live, events);
  view["smart_lists"] = smartlists::smart_lists_value(setlists, displays);
  const auto shown = shown_setlists(setlists, std::move(displays));
  auto playback = current_song_position(document, songs, shown);
  view["current_index"] = optional_number_value(current_song_index(document, playback));
  view["playback_songs"] = json::Value(std::move(playback));
  view.update(conflict_members(document, songs));
  view["sets"] = array_value(shown, setlist_to_value);
  view["songs"] = array_value(songs, song_to_value);
  view["item_heads"] = item_head_map(document);
  auto scoped = scoped_songs(document, songs);
  view["display_songs"] = std::move(scoped.display_songs);
  view["view"] = view_members(document, std::move(scoped.blocked), scoped.errors);
  return view;
}

}  // namespace core
