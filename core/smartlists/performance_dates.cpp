/*
 * Builds the map from song id to performance starts by joining agenda events with the set lists
 * they link to. Set lists are indexed by id first; each event that counts as played then adds its
 * start to the songs of its set list.
 */
#include "core/smartlists/performance_dates.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "core/smartlists/date_text.hpp"
#include "core/smartlists/smart_state.hpp"

namespace core::smartlists {
namespace {

// The first set list with each id; smart lists are never played.
std::map<std::string_view, const records::Setlist*, std::less<>> fixed_setlists(
    const std::vector<records::Setlist>& setlists) {
  std::map<std::string_view, const records::Setlist*, std::less<>> by_id;
  for (const records::Setlist& setlist : setlists) by_id.emplace(setlist.id, &setlist);
  // Smart lists are removed only after the first of each id was kept, so a smart list in front
  // still hides a later fixed list with the same id.
  std::erase_if(by_id, [](const auto& entry) { return is_smart_list(entry.second->source_fields); });
  return by_id;
}

}  // namespace

std::optional<std::int64_t> played_start(const agenda::Event& event, std::uint64_t now) {
  if (event.cancelled || !event.source_present || !event.set_id) return std::nullopt;
  const auto start = parse_date(event.start);
  // A start before 1970 is negative and would become a huge number in the cast, so it counts as
  // past without the comparison.
  if (!start || (*start > 0 && static_cast<std::uint64_t>(*start) > now)) return std::nullopt;
  return start;
}

PerformanceDates performance_dates_by_song(const std::vector<records::Setlist>& setlists,
                                           const std::vector<agenda::Event>& events, std::uint64_t now) {
  const auto by_id = fixed_setlists(setlists);
  PerformanceDates dates;
  for (const agenda::Event& event : events) {
    const auto start = played_start(event, now);
    if (!start) continue;
    const auto setlist = by_id.find(*event.set_id);
    if (setlist == by_id.end()) continue;
    std::vector<std::string_view> songs(setlist->second->songs.begin(), setlist->second->songs.end());
    std::sort(songs.begin(), songs.end());
    // `unique` drops only neighbouring duplicates, hence the sort before it.
    songs.erase(std::unique(songs.begin(), songs.end()), songs.end());
    for (const std::string_view song : songs) dates[song].push_back(*start);
  }
  // Events may come in any order, and `last_played` takes the final entry as the latest.
  for (auto& [song, starts] : dates) std::sort(starts.begin(), starts.end());
  return dates;
}

}  // namespace core::smartlists
