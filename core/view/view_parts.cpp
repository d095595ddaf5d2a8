/*
 * Turns a live library into the plain values of the state view. plain_view_members fills one
 * object in two steps, first from the document and then from the agenda events its caller
 * collected, and adds the live event list and preset cursor last. The listings and the conflict
 * members are separate functions, so a caller can make or keep each of them on its own. Nothing
 * here changes the library.
 */
#include "core/view/view_parts.hpp"

#include <initializer_list>

#include "core/agenda/event_json.hpp"
#include "core/conflicts/summaries.hpp"
#include "core/library/library_lists.hpp"
#include "core/presets/controls.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/view/array_value.hpp"
#include "core/view/identity_value.hpp"

namespace core::view {
namespace {

json::Value event_value(const live::SelectionEvent& event) {
  return json::Value{{"event_id", event.event_id}, {"song_id", event.song_id}, {"title", event.title}};
}

void add_document_members(json::Value& view, const library::Data& document) {
  view["active_set"] = json::text_or_null(document.active_set);
  view["current"] = json::text_or_null(document.current);
  view["device_controls"] = presets::device_controls_to_value(document.device_controls);
  view["identity"] = device_identity_value(document);
  view["midi_mode"] = "simulation";
  // An unset link setting is shown as true; only a stored false turns it off in the view.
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
  // A held online agenda decides the time by itself, even when the document has a refresh time of
  // its own; the document's is read only without one.
  view["agenda_refreshed_at"] =
      online ? json::Value(online->fetched_at) : json::text_or_null(document.agenda_refreshed_at);
}

}  // namespace

// Tests whether a number is present, not its value: a preset cursor of 0 is written as 0, and only
// an empty optional gives the default value.
json::Value optional_number_value(const std::optional<std::uint64_t>& number) {
  return number ? json::Value(*number) : json::Value();
}

json::Value plain_view_members(const live::LiveLibrary& live, const std::vector<agenda::Event>& events) {
  const library::Data& document = live.document();
  json::Value view = json::Value::object();
  add_document_members(view, document);
  add_agenda_members(view, document, events);
  view["events"] = array_value(live.events, event_value);
  view["preset_index"] = optional_number_value(live.preset_cursor);
  return view;
}

json::Value devices_value(const library::Data& document) {
  return array_value(library::all_devices(document), presets::device_to_value);
}

json::Value presets_value(const library::Data& document) {
  return array_value(library::all_presets(document), presets::preset_to_value);
}

json::Value conflict_members(const library::Data& document, const std::vector<records::Song>& songs) {
  // Titles and owner names are looked up once and serve the items of both stores.
  const auto titles = conflicts::song_titles(songs);
  const auto names = conflicts::scope_owner_names(document);
  json::Value items = json::Value::array();
  // The order of this list is the order of the output: the library store's conflicts come before
  // the scope store's. An item without a summary adds nothing.
  for (const sync::Store* store : {&document.store, &document.scopes.store})
    for (const auto& item : store->revisions())
      if (const auto summary = conflicts::conflict_summary(titles, names, item.first, *store))
        items.push_back(conflicts::conflict_summary_to_value(*summary));
  return json::Value{{"conflict_items", std::move(items)}, {"conflicts", conflicts::conflicted_keys(document)}};
}

}  // namespace core::view
