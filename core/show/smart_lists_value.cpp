/*
 * Builds the JSON account of the smart lists by pairing each stored list with its evaluation,
 * which is either made here or handed in by a caller that already has it.
 */
#include "core/show/smart_lists_value.hpp"

#include "core/show/set_display.hpp"
#include "core/smartlists/smart_state.hpp"

namespace core::show {
namespace {

json::Value entry(const records::Setlist& setlist, const Result<records::Setlist>& display) {
  // The definition is read from the stored fields, apart from the outcome, so a definition that
  // reads but whose selection is refused shows its spec together with an error and count 0.
  const auto state = smartlists::smart_state_of_setlist(setlist.source_fields);
  return {{"id", setlist.id},
          {"spec",
           state.kind == smartlists::SmartState::Kind::smart ? smartlists::spec_to_value(state.spec) : json::Value()},
          {"error", display.ok() ? json::Value() : json::Value(display.error().message)},
          {"count", display.ok() ? display->songs.size() : 0}};
}

}  // namespace

json::Value smart_lists_value(const std::vector<records::Setlist>& setlists, const std::vector<records::Song>& songs,
                              const std::vector<agenda::Event>& events, std::uint64_t now) {
  return smart_lists_value(setlists, setlist_displays(setlists, songs, events, now));
}

json::Value smart_lists_value(const std::vector<records::Setlist>& setlists,
                              const std::vector<Result<records::Setlist>>& displays) {
  json::Value entries = json::Value::array();
  // `displays` also has an outcome for each fixed list, so the index runs over all lists and the
  // fixed ones are skipped only here.
  for (std::size_t i = 0; i < setlists.size(); ++i)
    if (smartlists::is_smart_list(setlists[i].source_fields)) entries.push_back(entry(setlists[i], displays[i]));
  return entries;
}

}  // namespace core::show
