// The set-list members of the cached view: `sets` in display form and
// `smart_lists`. Fixed lists depend on nothing but themselves; once a smart
// list is among them, the songs, the agenda and which appointments the clock
// has passed count too.

#include <algorithm>

#include "core/json/canonical.hpp"
#include "core/show/set_display.hpp"
#include "core/smartlists/performance_dates.hpp"
#include "core/show/smart_lists_value.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/view/array_value.hpp"
#include "core/view/kept_texts.hpp"

namespace core::view {
namespace {

std::vector<bool> played_by(const std::vector<agenda::Event>& events, std::uint64_t now) {
  std::vector<bool> played;
  played.reserve(events.size());
  for (const agenda::Event& event : events) played.push_back(smartlists::played_start(event, now).has_value());
  return played;
}

bool still_holds(const KeptSets& sets, const CurrentRevisions& setlists, const ViewSongs& songs,
                 const std::vector<agenda::Event>& events, const std::string& agenda_text, std::uint64_t now) {
  if (!same_revisions(sets.setlists, setlists)) return false;
  if (!sets.any_smart) return true;
  return sets.songs_version == songs.version && sets.agenda == agenda_text && sets.played == played_by(events, now);
}

bool is_fixed(const records::Setlist& setlist) {
  return smartlists::smart_state_of_setlist(setlist.source_fields).kind == smartlists::SmartState::Kind::none;
}

// The set lists of the current revisions that read, in key order: those an
// action committed as they were kept, the others read from their values.
// Only the committed ones still current stay kept.
std::vector<records::Setlist> setlists_of(const CurrentRevisions& revisions, ViewCache::Kept& kept) {
  std::vector<records::Setlist> setlists;
  setlists.reserve(revisions.size());
  std::unordered_map<std::string, records::Setlist> still_kept;
  for (const sync::Revision& revision : revisions) {
    const auto committed = kept.setlists.find(revision.revision_id());
    if (committed != kept.setlists.end()) {
      setlists.push_back(committed->second);
      still_kept.insert(kept.setlists.extract(committed));
      continue;
    }
    auto setlist = records::setlist_from_value(*revision.value());
    if (setlist) setlists.push_back(std::move(setlist).value());
  }
  kept.setlists = std::move(still_kept);
  return setlists;
}

json::SharedText shared_text(const json::Value& value) {
  return std::make_shared<const std::string>(json::canonical_text(value));
}

}  // namespace

const KeptSets& set_pieces(const library::Data& document, const ViewSongs& songs,
                           const std::vector<agenda::Event>& events, const std::string& agenda_text, std::uint64_t now,
                           ViewCache::Kept& kept) {
  auto setlist_revisions = current_revisions(document.store, records::setlist_key_prefix);
  if (kept.sets && still_holds(*kept.sets, setlist_revisions, songs, events, agenda_text, now)) return *kept.sets;
  const auto setlists = setlists_of(setlist_revisions, kept);
  KeptSets sets;
  sets.setlists = std::move(setlist_revisions);
  sets.any_smart = !std::all_of(setlists.begin(), setlists.end(), is_fixed);
  if (sets.any_smart) {
    sets.songs_version = songs.version;
    sets.agenda = agenda_text;
    sets.played = played_by(events, now);
  }
  auto displays =
      show::setlist_displays(setlists, sets.any_smart ? songs.copies() : std::vector<records::Song>{}, events, now);
  sets.smart_lists = shared_text(core::show::smart_lists_value(setlists, displays));
  sets.shown = show::shown_setlists(setlists, std::move(displays));
  sets.sets = shared_text(array_value(sets.shown, records::setlist_to_value));
  kept.sets = std::move(sets);
  return *kept.sets;
}

}  // namespace core::view
