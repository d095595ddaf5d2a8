/*
 * Fetches the online agenda and stores it in the library. fetch_agenda goes through three steps:
 * start_fetch decides whether a fetch is due, fetch_document makes the request, and store applies
 * the answer. The state lock is taken in the first and last step but not held during the request,
 * so both check `generation` to notice a link that changed meanwhile. refresh_agenda is the
 * on-demand entry, which skips the interval.
 */
#include "cloud/agenda.hpp"

#include <chrono>

#include "cloud/constants.hpp"
#include "cloud/library_calls.hpp"
#include "cloud/messages.hpp"
#include "cloud/records.hpp"

namespace cloud {
namespace {

using core::fail;
using core::json::Value;

constexpr auto fetch_interval = std::chrono::seconds(300);

// False when a round's fetch is not due yet; otherwise marks the fetch
// started, before any request, so that a failed one counts too.
core::Result<bool> start_fetch(SharedState& shared, std::uint64_t generation, bool on_demand) {
  CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
  const auto now = shared.surroundings.monotonic_now();
  // The comparison is strict: after a fetch started at 1000 s, a round at 1299 s is skipped and
  // one at 1300 s fetches.
  if (!on_demand && locked->last_agenda_fetch && now - *locked->last_agenda_fetch < fetch_interval) return false;
  locked->last_agenda_fetch = now;
  return true;
}

// The agenda document's body, or none when the service has no agenda.
core::Result<std::optional<Value>> fetch_document(Transport& client, const Config& settings) {
  // One byte more than allowed is let in, so an oversized body can be told from one that fits
  // exactly: the cap is 3,145,729 against a limit of 3,145,728.
  auto reply = client.send(service_request("GET", settings, "agenda"), agenda_reply_most + 1);
  if (!reply) return fail(std::string(messages::agenda_unreachable));
  // Tested before read_response, so that a missing agenda is an empty result and not an error.
  if (reply->status == 404) return std::optional<Value>();
  CORE_TRY(const auto body, read_response(std::move(*reply), agenda_reply_most));
  auto document = parse_json_body(body);
  if (!document) return fail(std::string(messages::agenda_not_json));
  const std::string* protocol = core::json::text_member(document->value, "protocol");
  if (protocol == nullptr || *protocol != agenda_protocol) return fail(std::string(messages::agenda_unknown));
  return std::optional<Value>(std::move(document->value));
}

// Stores the agenda through the library's own action; true when the stored
// appointments changed.
core::Result<bool> store(SharedState& shared, std::uint64_t generation, const Value& document) {
  // The request ran without the lock, so the generation is checked again; the lock then stays held
  // while the library is changed.
  CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
  bool changed = false;
  CORE_CHECK(with_library(shared, [&](core::view::LibraryAccess& library) -> core::Result<Value> {
    const std::string* ics = core::json::text_member(document, "ics");
    if (ics == nullptr) return fail(std::string(messages::agenda_ics_missing));
    const std::string* fetched_at = core::json::text_member(document, "fetched_at");
    if (fetched_at == nullptr) return fail(std::string(messages::agenda_version_missing));
    // Returns a copy, because the action may replace the stored list before the comparison. No
    // live library and no stored agenda both count as an empty list.
    const auto events_of = [&]() {
      const auto* live = library.live_library();
      return live != nullptr && live->document().online_agenda ? live->document().online_agenda->events
                                                               : std::vector<core::agenda::Event>();
    };
    const auto before = events_of();
    CORE_CHECK(library.run_action("agenda/cache_ics", Value{{"fetched_at", *fetched_at}, {"ics", *ics}}));
    changed = events_of() != before;
    return Value();
  }));
  return changed;
}

}  // namespace

core::Result<bool> refresh_agenda(SharedState& shared) {
  Config settings;
  std::uint64_t generation = 0;
  {
    auto locked = shared.state.lock();
    if (locked.poisoned()) return fail(std::string(messages::restart));
    // Settings and generation are copied under one lock so that they belong together; otherwise an
    // old link's agenda could pass the later check.
    settings = locked->settings();
    generation = locked->generation;
  }
  if (!settings.enabled || !settings.token) return false;
  return fetch_agenda(shared, settings, generation, true);
}

core::Result<bool> fetch_agenda(SharedState& shared, const Config& settings, std::uint64_t generation, bool on_demand) {
  CORE_TRY(const bool due, start_fetch(shared, generation, on_demand));
  if (!due) return false;
  Transport& client = on_demand ? *shared.client : shared.round_client();
  CORE_TRY(const auto document, fetch_document(client, settings));
  // False here means the service has no agenda; above it means that no fetch was due. Neither is
  // an error.
  if (!document) return false;
  CORE_TRY(const bool changed, store(shared, generation, *document));
  // store has returned and released its lock by now, so the notifier is not called under it. The
  // result is true even when no appointment changed.
  if (changed) CORE_CHECK(notify_library_changed(shared));
  return true;
}

}  // namespace cloud
