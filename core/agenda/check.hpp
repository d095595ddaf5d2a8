#pragma once
// The checks of agenda events, of the online agenda and of library items
// that hold an event. Each gives the first rule's Dutch message and changes
// nothing.

#include <cstddef>
#include <string_view>

#include "core/agenda/event.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace core::agenda {

// How the event's id came about: `derived` when the caller has just made
// it as text::derived_id(agenda_kind, uid), so that the id rule holds and
// its digest is not worked out a second time; otherwise it is checked.
enum class Identity { check, derived };

// The event's fields, its dates or times, and its text size, in this order.
[[nodiscard]] Result<void> validate_event(const Event& event, Identity identity = Identity::check);

// A synchronised library item under an "agenda:" key: its value must read
// as an event, pass the event check and belong under `key`.
[[nodiscard]] Result<void> validate_item(std::string_view key, const json::Value& value);

// The most events the online agenda holds.
inline constexpr std::size_t max_cache_events = 1'000;

// `fetched_at`, the number of events, then each event and the uniqueness of
// its id, in list order.
[[nodiscard]] Result<void> validate_agenda_cache(const Cache& cache);

}  // namespace core::agenda
