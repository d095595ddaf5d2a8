#include "core/show/set_display.hpp"

#include "core/library/collect_events.hpp"
#include "core/library/library_lists.hpp"
#include "core/smartlists/select_songs.hpp"
#include "core/smartlists/smart_state.hpp"

namespace core {

Result<Setlist> setlist_display(const Setlist& setlist, const std::vector<Song>& songs,
                                const std::vector<Setlist>& setlists, const std::vector<agenda::Event>& events,
                                std::uint64_t now) {
  const auto state = smartlists::smart_state_of_setlist(setlist.source_fields);
  using Kind = smartlists::SmartState::Kind;
  if (state.kind == Kind::none) return setlist;
  if (state.kind == Kind::broken) return fail(state.message);
  CORE_TRY(auto selected, smartlists::select_songs(state.spec, songs, setlists, events, now));
  Setlist shown = setlist;
  shown.songs = std::move(selected);
  return shown;
}

std::vector<Setlist> active_setlist(const Data& document, std::uint64_t now) {
  return active_setlist(all_setlists(document), all_songs(document), agenda::collect_events(document), now);
}

std::vector<Setlist> active_setlist(const std::vector<Setlist>& setlists, const std::vector<Song>& songs,
                                    const std::vector<agenda::Event>& events, std::uint64_t now) {
  return shown_setlists(setlists, setlist_displays(setlists, songs, events, now));
}

std::vector<Result<Setlist>> setlist_displays(const std::vector<Setlist>& setlists, const std::vector<Song>& songs,
                                              const std::vector<agenda::Event>& events, std::uint64_t now) {
  std::vector<Result<Setlist>> displays;
  displays.reserve(setlists.size());
  for (const Setlist& setlist : setlists) displays.push_back(setlist_display(setlist, songs, setlists, events, now));
  return displays;
}

std::vector<Setlist> shown_setlists(const std::vector<Setlist>& setlists, std::vector<Result<Setlist>> displays) {
  std::vector<Setlist> shown;
  shown.reserve(setlists.size());
  for (std::size_t i = 0; i < setlists.size(); ++i) {
    if (displays[i].ok()) {
      shown.push_back(std::move(displays[i]).value());
      continue;
    }
    Setlist empty = setlists[i];
    empty.songs.clear();
    shown.push_back(std::move(empty));
  }
  return shown;
}

}  // namespace core
