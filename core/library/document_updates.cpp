#include "core/library/document_updates.hpp"

#include <set>

#include "core/agenda/check.hpp"
#include "core/records/cue_binding_check.hpp"
#include "core/text/date_time.hpp"

namespace core::library {
namespace {

// Both texts passed the cache check, so both parse.
bool fetched_earlier(const agenda::Cache& fresh, const agenda::Cache& stored) {
  return *text::parse_date_time(fresh.fetched_at) < *text::parse_date_time(stored.fetched_at);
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
  fresh.events.insert(fresh.events.end(), kept.begin(), kept.end());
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

Result<bool> store_online_agenda(LibraryState& state, agenda::Cache cache) {
  CORE_CHECK(agenda::validate_agenda_cache(cache));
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
