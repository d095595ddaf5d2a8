/*
 * Builds the whole state view in one pass: songs, set lists and agenda events are read from the
 * document once, and the members are derived from those same lists. The set list displays come
 * first, because the smart lists, the shown sets and the play order all build on them.
 */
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

namespace core::view {

json::Value library_view(const live::LiveLibrary& live, std::uint64_t now) {
  const library::Data& document = live.document();
  const auto songs = library::all_songs(document);
  const auto setlists = library::all_setlists(document);
  const auto events = core::library::collect_events(document);
  auto displays = show::setlist_displays(setlists, songs, events, now);
  json::Value view = view::plain_view_members(live, events);
  view["devices"] = view::devices_value(document);
  view["presets"] = view::presets_value(document);
  // Must come before `shown_setlists`, which takes `displays` by move.
  view["smart_lists"] = show::smart_lists_value(setlists, displays);
  const auto shown = show::shown_setlists(setlists, std::move(displays));
  auto playback = show::current_song_position(document, songs, shown);
  // The index is looked up in `playback` before the next line moves that list into the view.
  view["current_index"] = view::optional_number_value(show::current_song_index(document, playback));
  view["playback_songs"] = json::Value(std::move(playback));
  view.update(view::conflict_members(document, songs));
  view["sets"] = view::array_value(shown, records::setlist_to_value);
  view["songs"] = view::array_value(songs, records::song_to_value);
  view["item_heads"] = view::item_head_map(document);
  auto scoped = view::scoped_songs(document, songs);
  view["display_songs"] = std::move(scoped.display_songs);
  // `scoped` gives up its songs and blocked entries by move, while `errors` is only read.
  view["view"] = view::view_members(document, std::move(scoped.blocked), scoped.errors);
  return view;
}

}  // namespace core::view
