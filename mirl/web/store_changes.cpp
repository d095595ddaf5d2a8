/*
 * Runs changes to the web store through one path: a caller passes a small edit to change_store,
 * which applies it to a copy under the lock, saves the copy and then makes it the live store.
 * Removing a record leaves a tombstone, and purge_deleted_conversations later works through the
 * tombstones at the service. The lock is held during the file write but not during a service
 * request, so the store can change between picking a tombstone and erasing it.
 */
#include "mirl/web/store_changes.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "core/crypto/sha256.hpp"
#include "mirl/web/allowed_request.hpp"
#include "mirl/web/messages.hpp"

namespace mirl::web {
namespace {

using Change = std::function<core::Result<void>(Store&)>;

// The lock stays held from the copy to the final move, so two changes cannot both start from the
// same store and lose one of them. A failing edit returns before the save, which leaves file and
// live store as they were.
core::Result<void> change_store(WebAssistantState& state, const Change& change) {
  auto shared = state.shared.lock();
  if (shared.poisoned()) return core::fail(messages::busy);
  Store copy = shared->store;
  CORE_CHECK(change(copy));
  CORE_CHECK(save_web_store(state.path, copy));
  shared->store = std::move(copy);
  return core::ok();
}

// Removes the least recently used record; its tombstone goes in front or
// at the end.
core::Result<void> remove_oldest(Store& store, bool to_front) {
  if (store.deleted.size() >= max_tombstones) return core::fail(messages::upkeep_waits);
  // Needs at least one record, which the callers' size checks ensure; oldest would otherwise be
  // end().
  const auto oldest = std::min_element(store.records.begin(), store.records.end(), [](const auto& a, const auto& b) {
    return a.second.last_used < b.second.last_used;
  });
  Deleted tombstone{oldest->first, oldest->second.conversation};
  store.records.erase(oldest);
  store.deleted.insert(to_front ? store.deleted.begin() : store.deleted.end(), std::move(tombstone));
  return core::ok();
}

}  // namespace

core::Result<void> add_record(WebAssistantState& state, const std::string& key, const std::string& conversation,
                              std::string_view issuer, std::uint64_t grant_expires) {
  const auto now = state.clock.unix_seconds();
  return change_store(state, [&](Store& store) -> core::Result<void> {
    if (store.records.size() >= max_records) CORE_CHECK(remove_oldest(store, false));
    store.records[key] = Record{conversation, now, now, core::crypto::sha256_hex(issuer), grant_expires};
    return core::ok();
  });
}

core::Result<void> touch_record(WebAssistantState& state, const std::string& key) {
  const auto now = state.clock.unix_seconds();
  return change_store(state, [&](Store& store) {
    if (const auto it = store.records.find(key); it != store.records.end()) it->second.last_used = now;
    return core::ok();
  });
}

core::Result<void> evict_oldest_record(WebAssistantState& state) {
  return change_store(state, [](Store& store) -> core::Result<void> {
    if (store.records.size() >= max_records) CORE_CHECK(remove_oldest(store, true));
    return core::ok();
  });
}

core::Result<void> forget_record(WebAssistantState& state, const std::string& key) {
  return change_store(state, [&](Store& store) -> core::Result<void> {
    const auto it = store.records.find(key);
    if (it == store.records.end()) return core::ok();
    if (store.deleted.size() >= max_tombstones) return core::fail(messages::upkeep_waits);
    store.deleted.push_back({key, it->second.conversation});
    store.records.erase(it);
    return core::ok();
  });
}

void prune_expired_records(WebAssistantState& state) {
  std::vector<std::string> expired;
  {
    auto shared = state.shared.lock();
    if (shared.poisoned()) return;
    const auto now = state.clock.unix_seconds();
    // The keys are collected first because forget_record takes the lock itself and replaces the
    // map walked here. An expiry of 100 is listed once the clock reads 100, not at 99.
    for (const auto& [key, record] : shared->store.records)
      if (record.grant_expires != 0 && record.grant_expires <= now) expired.push_back(key);
  }
  for (const auto& key : expired) (void)forget_record(state, key);
}

void purge_deleted_conversations(WebAssistantState& state, std::string_view base_address, std::string_view token) {
  std::vector<Deleted> due;
  {
    auto shared = state.shared.lock();
    if (shared.poisoned()) return;
    const auto& deleted = shared->store.deleted;
    due.assign(deleted.begin(),
               deleted.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, deleted.size())));
  }
  for (const auto& tombstone : due) {
    const auto answer = allowed_service_request(base_address, token, tombstone.key, "DELETE",
                                                "/conversations/" + tombstone.conversation, std::nullopt);
    if (!answer) {
      // A 404 lets a failed deletion count as done; an error with another status, or with none,
      // keeps this tombstone and the ones after it for a later call.
      const auto status = answer.error().find("status");
      if (status == answer.error().end() || !status->is_number_integer() || *status != 404) return;
    }
    (void)change_store(state, [&](Store& store) {
      // Erases by value, since the list may have shifted while the request ran without the lock.
      std::erase(store.deleted, tombstone);
      return core::ok();
    });
  }
}

}  // namespace mirl::web
