#pragma once
// The changes of the web store. Each takes the lock, changes a full copy,
// writes the copy and only on a successful write makes it the live store,
// so the live store always equals the file; the file is written even when
// the change found nothing to do. A poisoned lock answers "Mirl tijdelijk
// bezet"; removing a record while 128 tombstones wait answers
// "Mirl-onderhoud wacht op internet"; both change nothing.
//
// - `add_record`: with 32 records held, the least recently used one (the
//   first in key order among equals) goes first, its tombstone appended;
//   a record under the same key is replaced without a tombstone.
// - `evict_oldest_record`: the same removal when 32 are held, its
//   tombstone put in front so that it is purged first.
// - `forget_record`: removes the requester's record, tombstone appended.
// - `prune_expired_records`: forgets every record whose grant expiry is
//   not 0 and has come; reports nothing.
// - `purge_deleted_conversations`: deletes up to two tombstoned
//   conversations at the service (outside the lock); a success or a 404
//   removes the tombstone, any other answer ends the pass; reports nothing.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "mirl/web/state.hpp"

namespace mirl::web {

[[nodiscard]] core::Result<void> add_record(WebAssistantState& state, const std::string& key,
                                            const std::string& conversation, std::string_view issuer,
                                            std::uint64_t grant_expires);
[[nodiscard]] core::Result<void> touch_record(WebAssistantState& state, const std::string& key);
[[nodiscard]] core::Result<void> evict_oldest_record(WebAssistantState& state);
[[nodiscard]] core::Result<void> forget_record(WebAssistantState& state, const std::string& key);
void prune_expired_records(WebAssistantState& state);
void purge_deleted_conversations(WebAssistantState& state, std::string_view base_address, std::string_view token);

}  // namespace mirl::web
