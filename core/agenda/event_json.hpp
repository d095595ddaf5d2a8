#pragma once
// The two JSON forms of agenda events and of the online agenda.
//
// The value form (library items, the state view) is a JSON value, so its
// members come in byte order of their names. The text form (the library
// file's `online_agenda`) is written straight to compact text with the
// members in declaration order. Every reader takes either order, and also
// the array of all members in declaration order (13 for an event, 2 for a
// cache); unknown members are refused. Readers check form and types only:
// the checks of check.hpp are separate steps. A reader's error is for logs;
// callers answer with their own Dutch message.

#include <optional>
#include <string>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::agenda {

// The value form: an object of all 13 members, `set_id` null when absent.
[[nodiscard]] json::Value event_to_json(const Event& event);
// The same from an event that is used up: its texts move into the value.
[[nodiscard]] json::Value moved_event_to_json(Event&& event);

// Readers of values that were not read from text: a member given twice in
// the text they came from can no longer be seen.
[[nodiscard]] json::Read<Event> event_from_json(const json::Value& value);
// An array of events; one event that fails to read fails the whole list.
[[nodiscard]] json::Read<std::vector<Event>> events_from_json(const json::Value& value);
[[nodiscard]] json::Read<Cache> cache_from_json(const json::Value& value);

// Readers of the library file, given the value of `online_agenda` (or of its
// `events`) and the annotations of the document it was read from, so that a
// member given twice is refused and errors carry positions. `notes` may be
// null. A null `online_agenda` is no cache.
[[nodiscard]] json::Read<std::optional<Cache>> read_cache(const json::Value& value, const json::Annotations* notes);
[[nodiscard]] json::Read<std::vector<Event>> read_events(const json::Value& value, const json::Annotations* notes);

// Appends the text form of the online agenda: {"events":[...],"fetched_at":"..."}.
void cache_to_text(const Cache& cache, std::string& sink);

// Appends the text form of one event: compact, members in declaration order,
// `set_id` null when absent, `source_fields` in byte order of their names.
// The event check measures an event's size with it.
void event_to_text(const Event& event, std::string& sink);

}  // namespace core::agenda
