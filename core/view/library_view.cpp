#include "core/view/library_view.hpp"

#include <initializer_list>
#include <vector>

#include "core/library/collect_events.hpp"
#include "core/agenda/event_json.hpp"
#include "core/conflicts/summaries.hpp"
#include "core/library/library_lists.hpp"
#include "core/presets/controls.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/show/current_song.hpp"
#include "core/show/set_display.hpp"
#include "core/show/smart_lists_value.hpp"
#include "core/view/array_value.hpp"
#include "core/view/head_maps.hpp"
#include "core/view/identity_value.hpp"
#include "core/view/view_members.hpp"

namespace core::view {
namespace {

// Each list is read from the store once per view and shared by every
// member that needs it: the view is built for every action reply.
struct Lists {
  std::vector<records::Song> songs;
  std::vector<records::Setlist> setlists;
  std::vector<agenda::Event> events;
  std::vector<records::Setlist> shown;  // `setlists` in display form
  json::Value smart_lists;     // from the same evaluations as `shown`
};

Lists collect_lists(const library::Data& document, std::uint64_t now) {
  Lists lists{library::all_songs(document), library::all_setlists(document), library::collect_events(document), {}, {}};
  auto displays = show::setlist_displays(lists.setlists, lists.songs, lists.events, now);
  lists.smart_lists = show::smart_lists_value(lists.setlists, displays);
  lists.shown = show::shown_setlists(lists.setlists, std::move(displays));
  return lists;
}

json::Value event_value(const live::SelectionEvent& event) {
  return json::Value{{"event_id", event.event_id}, {"song_id", event.song_id}, {"title", event.title}};
}

json::Value optional_number(const auto& number) { return number ? json::Value(*number) : json::Value(); }

void add_document_members(json::Value& view, const library::Data& document) {
  view["active_set"] = json::text_or_null(document.active_set);
  view["current"] = json::text_or_null(document.current);
  view["device_controls"] = presets::device_controls_to_value(document.device_controls);
  view["identity"] = device_identity_value(document);
  view["midi_mode"] = "simulation";
  view["mixlane_link"] = document.local_title_link.value_or(true);
  view["profile_provenance"] = json::text_or_null(document.profile_provenance);
  view["simulation_history"] = array_value(document.rehearsals, records::rehearsal_to_value);
  view["trigger_settings"] = presets::trigger_settings_to_value(document.trigger_settings);
}

void add_agenda_members(json::Value& view, const library::Data& document, const std::vector<agenda::Event>& events) {
  const auto& online = document.online_agenda;
  view["agenda"] = array_value(events, agenda::event_to_json);
  view["agenda_automatic"] = online.has_value();
  view["agenda_configured"] = document.agenda_feed_url.has_value();
  view["agenda_refreshed_at"] =
      online ? json::Value(online->fetched_at) : json::text_or_null(document.agenda_refreshed_at);
}

void add_show_members(json::Value& view, const live::LiveLibrary& live, const Lists& lists) {
  const library::Data& document = live.document();
  auto playback = show::current_song_position(document, lists.songs, lists.shown);
  view["current_index"] = optional_number(show::current_song_index(document, playback));
  view["events"] = array_value(live.events, event_value);
  view["playback_songs"] = json::Value(std::move(playback));
  view["preset_index"] = optional_number(live.preset_cursor);
}

void add_conflict_members(json::Value& view, const library::Data& document, const std::vector<records::Song>& songs) {
  const auto titles = conflicts::song_titles(songs);
  const auto names = conflicts::scope_owner_names(document);
  json::Value items = json::Value::array();
  for (const sync::Store* store : {&document.store, &document.scopes.store})
    for (const auto& item : store->revisions())
      if (const auto summary = conflicts::conflict_summary(titles, names, item.first, *store))
        items.push_back(conflicts::conflict_summary_to_value(*summary));
  view["conflict_items"] = std::move(items);
  view["conflicts"] = json::Value(conflicts::conflicted_keys(document));
}

}  // namespace

json::Value library_view(const live::LiveLibrary& live, std::uint64_t now) {
  const library::Data& document = live.document();
  Lists lists = collect_lists(document, now);
  json::Value view = json::Value::object();
  add_document_members(view, document);
  add_agenda_members(view, document, lists.events);
  add_show_members(view, live, lists);
  add_conflict_members(view, document, lists.songs);
  view["devices"] = array_value(all_devices(document), presets::device_to_value);
  view["presets"] = array_value(all_presets(document), presets::preset_to_value);
  view["sets"] = array_value(lists.shown, records::setlist_to_value);
  view["smart_lists"] = std::move(lists.smart_lists);
  view["songs"] = array_value(lists.songs, records::song_to_value);
  view["item_heads"] = item_head_map(document);
  auto scoped = scoped_songs(document, lists.songs);
  view["display_songs"] = std::move(scoped.display_songs);
  view["view"] = view_members(document, std::move(scoped.blocked), scoped.errors);
  return view;
}

}  // namespace core::view
