/*
 * Builds the JSON array that describes the smart lists among all set lists, in their given order.
 * Each entry joins two separate readings of one list: its stored definition and the outcome of
 * displaying it.
 */
#include "core/smartlists/smart_lists_value.hpp"

#include "core/show/set_display.hpp"
#include "core/smartlists/smart_state.hpp"

namespace core::smartlists {
namespace {

json::Value entry(const Setlist& setlist, const std::vector<Setlist>& setlists, const std::vector<Song>& songs,
                  const std::vector<agenda::Event>& events, std::uint64_t now) {
  const auto state = smart_state_of_setlist(setlist.source_fields);
  const auto display = setlist_display(setlist, songs, setlists, events, now);
  // The caller passes only smart lists, so the kind is smart or broken here, and broken gives a
  // null spec. The error comes from the display, so a readable spec can stand beside an error with
  // count 0.
  return {{"id", setlist.id},
          {"spec", state.kind == SmartState::Kind::smart ? spec_to_value(state.spec) : json::Value()},
          {"error", display.ok() ? json::Value() : json::Value(display.error().message)},
          {"count", display.ok() ? display->songs.size() : 0}};
}

}  // namespace

json::Value smart_lists_value(const std::vector<Setlist>& setlists, const std::vector<Song>& songs,
                              const std::vector<agenda::Event>& events, std::uint64_t now) {
  json::Value entries = json::Value::array();
  for (const Setlist& setlist : setlists)
    if (is_smart_list(setlist.source_fields)) entries.push_back(entry(setlist, setlists, songs, events, now));
  return entries;
}

}  // namespace core::smartlists
