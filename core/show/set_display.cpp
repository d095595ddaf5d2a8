/*
 * Gives set lists the songs they have now: a smart list gets its selection, a fixed one passes
 * through. setlist_display evaluates one list and may fail, and setlist_displays keeps every
 * outcome in list order. shown_setlists then turns the failures into lists without songs, and
 * active_setlist chains these steps for callers that need no messages.
 */
#include "core/show/set_display.hpp"

#include "core/library/collect_events.hpp"
#include "core/library/library_lists.hpp"
#include "core/smartlists/select_songs.hpp"
#include "core/smartlists/smart_state.hpp"

namespace core::show {

Result<records::Setlist> setlist_display(const records::Setlist& setlist, const std::vector<records::Song>& songs,
                                         const std::vector<records::Setlist>& setlists,
                                         const std::vector<agenda::Event>& events, std::uint64_t now) {
  const auto state = smartlists::smart_state_of_setlist(setlist.source_fields);
  using Kind = smartlists::SmartState::Kind;
  if (state.kind == Kind::none) return setlist;
  if (state.kind == Kind::broken) return fail(state.message);
  CORE_TRY(auto selected, smartlists::select_songs(state.spec, songs, setlists, events, now));
  // The copy keeps everything but the songs as stored.
  records::Setlist shown = setlist;
  shown.songs = std::move(selected);
  return shown;
}

std::vector<records::Setlist> active_setlist(const library::Data& document, std::uint64_t now) {
  return active_setlist(library::all_setlists(document), library::all_songs(document),
                        library::collect_events(document), now);
}

std::vector<records::Setlist> active_setlist(const std::vector<records::Setlist>& setlists,
                                             const std::vector<records::Song>& songs,
                                             const std::vector<agenda::Event>& events, std::uint64_t now) {
  return shown_setlists(setlists, setlist_displays(setlists, songs, events, now));
}

std::vector<Result<records::Setlist>> setlist_displays(const std::vector<records::Setlist>& setlists,
                                                       const std::vector<records::Song>& songs,
                                                       const std::vector<agenda::Event>& events, std::uint64_t now) {
  std::vector<Result<records::Setlist>> displays;
  displays.reserve(setlists.size());
  // Each list is evaluated against the stored `setlists`, not against forms already made, so no
  // result feeds into a later one.
  for (const records::Setlist& setlist : setlists)
    displays.push_back(setlist_display(setlist, songs, setlists, events, now));
  return displays;
}

std::vector<records::Setlist> shown_setlists(const std::vector<records::Setlist>& setlists,
                                             std::vector<Result<records::Setlist>> displays) {
  std::vector<records::Setlist> shown;
  shown.reserve(setlists.size());
  // `displays` must hold the outcome of each list at the same index. For lists A, B and C where B
  // fails, the answer is A and C in display form with B between them, empty, so places still match
  // `setlists`.
  for (std::size_t i = 0; i < setlists.size(); ++i) {
    if (displays[i].ok()) {
      shown.push_back(std::move(displays[i]).value());
      continue;
    }
    // A failed outcome is an error without a list, so the rest of the record comes from the stored
    // one.
    records::Setlist empty = setlists[i];
    empty.songs.clear();
    shown.push_back(std::move(empty));
  }
  return shown;
}

}  // namespace core::show
