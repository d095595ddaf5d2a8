// The set-list members of the cached view: `sets` in display form and
// `smart_lists`. Fixed lists depend on nothing but themselves; once a smart
// list is among them, the songs, the agenda and which appointments the clock
// has passed count too.

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/show/set_display.hpp"
#include "core/smartlists/performance_dates.hpp"
#include "core/show/smart_lists_value.hpp"
#include "core/smartlists/smart_state.hpp"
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

// The set lists of the current revisions that read, in key order, with
// the value's text of each that an action committed (empty for the others):
// those are taken as they were kept, the others read from their values.
// Only the committed ones still current stay kept, and they are lent to
// the build rather than copied: `give_back` returns them.
struct ReadSetlists {
  using Lent = std::unordered_map<std::string, records::Setlist>::node_type;
  std::vector<records::Setlist> setlists;
  std::vector<std::string_view> own_texts;  // into the revisions' texts
  std::vector<std::pair<std::size_t, Lent>> lent;  // where each went, its emptied entry
};
ReadSetlists setlists_of(const CurrentRevisions& revisions, ViewCache::Kept& kept) {
  ReadSetlists read;
  read.setlists.reserve(revisions.size());
  read.own_texts.reserve(revisions.size());
  for (const sync::Revision& revision : revisions) {
    const auto committed = kept.setlists.find(revision.revision_id());
    if (committed != kept.setlists.end()) {
      auto entry = kept.setlists.extract(committed);
      read.setlists.push_back(std::move(entry.mapped()));
      read.own_texts.push_back(sync::value_text(revision).value_or(std::string_view()));
      read.lent.emplace_back(read.setlists.size() - 1, std::move(entry));
      continue;
    }
    auto setlist = records::setlist_from_value(*revision.value());
    if (!setlist) continue;
    read.setlists.push_back(std::move(setlist).value());
    read.own_texts.emplace_back();
  }
  kept.setlists.clear();
  return read;
}

void give_back(ReadSetlists& read, ViewCache::Kept& kept) {
  for (auto& [at, entry] : read.lent) {
    entry.mapped() = std::move(read.setlists[at]);
    kept.setlists.insert(std::move(entry));
  }
}

// The `sets` array of the set lists in display form. A fixed set list is
// shown as it is stored, so one that an action committed is its value's own
// text.
json::SharedText sets_text(const ReadSetlists& read, const std::vector<records::Setlist>& shown) {
  std::string text = "[";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) text.push_back(',');
    if (!read.own_texts[i].empty() && is_fixed(read.setlists[i])) text += read.own_texts[i];
    else json::append_canonical(text, records::setlist_to_value(shown[i]));
  }
  text.push_back(']');
  return std::make_shared<const std::string>(std::move(text));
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
  ReadSetlists read = setlists_of(setlist_revisions, kept);
  const std::vector<records::Setlist>& setlists = read.setlists;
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
  sets.sets = sets_text(read, sets.shown);
  give_back(read, kept);
  kept.sets = std::move(sets);
  return *kept.sets;
}

}  // namespace core::view
