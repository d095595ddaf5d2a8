#include "core/library/document_updates.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>

#include "core/agenda/check.hpp"
#include "core/agenda/messages.hpp"
#include "core/records/cue_binding_check.hpp"
#include "core/text/date_time.hpp"

namespace core::library {
namespace {

constexpr std::uint64_t most_ahead_seconds = 24 * 3'600;

// Both texts passed the cache check, so both parse.
bool fetched_earlier(const agenda::Cache& fresh, const agenda::Cache& stored) {
  return *text::parse_date_time(fresh.fetched_at) < *text::parse_date_time(stored.fetched_at);
}

// A fetch time far ahead of this device's clock would keep every later
// fetch out, as older.
bool fetched_in_future(const agenda::Cache& fresh, std::uint64_t now) {
  const std::uint64_t limit = now + most_ahead_seconds;
  const text::Instant latest{static_cast<std::int64_t>(limit / 60), static_cast<int>(limit % 60), {}};
  return *text::parse_date_time(fresh.fetched_at) > latest;
}

// Seconds since 1970 at which a checked event ends; all-day ends at the
// start of its end date in UTC, which is close enough to rank old events.
std::int64_t end_second(const agenda::Event& e) {
  if (e.all_day) return text::days_since_epoch(*text::parse_calendar_date(e.end)) * 86'400;
  const auto end = *text::parse_date_time(e.end);
  return end.minute * 60 + end.second;
}

// The kept events that ended longest ago go first, so that the fetched
// events and the kept ones fit in the cache's limit.
void drop_oldest_kept(std::vector<agenda::Event>& kept, std::size_t room) {
  if (kept.size() <= room) return;
  std::vector<std::size_t> order(kept.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return end_second(kept[a]) > end_second(kept[b]); });
  order.resize(room);
  std::sort(order.begin(), order.end());
  std::vector<agenda::Event> survivors;
  survivors.reserve(room);
  for (const std::size_t i : order) survivors.push_back(std::move(kept[i]));
  kept = std::move(survivors);
}

void keep_vanished(agenda::Cache& fresh, const agenda::Cache& stored) {
  std::set<std::string_view> listed;
  for (const auto& e : fresh.events) listed.insert(e.id);
  std::vector<agenda::Event> kept;
  for (const auto& e : stored.events) {
    if (listed.count(e.id) != 0) continue;
    kept.push_back(e);
    kept.back().source_present = false;
  }
  drop_oldest_kept(kept, agenda::max_cache_events - fresh.events.size());
  fresh.events.insert(fresh.events.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
}

}  // namespace

Result<void> set_cue_binding(LibraryState& state, std::optional<records::CueBinding> binding) {
  if (binding) CORE_CHECK(records::validate_cue_binding(*binding));
  if (binding == state.document.cue_binding) return ok();
  auto old = std::move(state.document.cue_binding);
  state.document.cue_binding = std::move(binding);
  auto saved = save_library(state);
  if (!saved.ok()) state.document.cue_binding = std::move(old);
  return saved;
}

Result<bool> store_online_agenda(LibraryState& state, agenda::Cache cache, std::uint64_t now) {
  CORE_CHECK(agenda::validate_agenda_cache(cache));
  if (fetched_in_future(cache, now)) return fail(agenda::messages::agenda_version_invalid);
  const auto& stored = state.document.online_agenda;
  if (stored) {
    if (cache.events == stored->events && cache.fetched_at == stored->fetched_at) return false;
    if (fetched_earlier(cache, *stored)) return false;
    keep_vanished(cache, *stored);
    CORE_CHECK(agenda::validate_agenda_cache(cache));
  }
  const bool changed = !stored || cache.events != stored->events;
  return update_library(state, [&](Data& copy) -> Result<bool> {
    copy.online_agenda = std::move(cache);
    return changed;
  });
}

}  // namespace core::library
