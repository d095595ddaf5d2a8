/*
 * Converts events and the online agenda between their structs, JSON values and JSON text. One
 * member table drives the reading and both forms of writing for an event, so a change to that
 * table reaches them all. The agenda is read through a record shape but written by hand, so those
 * two places must be kept in step. Reading stops at the first error and passes it up, with
 * annotations handed down to the error makers where the caller has them.
 */
#include "core/agenda/event_json.hpp"

#include <utility>

#include "core/json/canonical.hpp"
#include "core/json/record_table.hpp"

namespace core::agenda {
namespace {

// Declaration order; the writers and the array form follow it.
constexpr auto event_table = json::record_table<Event>(
    "Event", json::Unknown::refuse, 13, json::member("id", &Event::id), json::member("uid", &Event::uid),
    json::member("title", &Event::title), json::member("location", &Event::location),
    json::member("description", &Event::description), json::member("start", &Event::start),
    json::member("end", &Event::end), json::member("all_day", &Event::all_day), json::member("zone", &Event::zone),
    json::member("cancelled", &Event::cancelled), json::member("source_present", &Event::source_present),
    json::member("set_id", &Event::set_id),
    json::nested("source_fields", &Event::source_fields, records::source_fields_from_value,
                 records::source_fields_to_value)
        .text_by(records::append_source_fields_text)
        .take_by(records::moved_source_fields_to_value));

// The enumerators are used as indexes into `cache_names`, so both must keep the same order.
enum CacheMember : std::size_t { m_events, m_fetched_at };
constexpr std::string_view cache_names[] = {"events", "fetched_at"};
constexpr json::RecordShape cache_shape{"Cache", cache_names, json::Unknown::refuse, std::size(cache_names)};

json::Read<Event> read_event(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(event_table, value, notes);
}

json::Read<Cache> read_cache_record(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, cache_shape, notes));
  CORE_TRY(const json::Value* events, r.required(m_events));
  // Tested before `read_events` does its own test, so that the error is made for the `events`
  // member of this record.
  if (!events->is_array()) return unexpected(r.type_error(m_events, "a list of events"));
  Cache c;
  CORE_TRY(c.events, read_events(*events, notes));
  CORE_TRY(c.fetched_at, r.text(m_fetched_at));
  return c;
}

}  // namespace

json::Value event_to_json(const Event& event) { return json::record_to_value(event_table, event); }

// The event's contents may be moved into the result, so the caller must not rely on them
// afterwards.
json::Value moved_event_to_json(Event&& event) { return json::record_to_value(event_table, std::move(event)); }

json::Read<Event> event_from_json(const json::Value& value) { return read_event(value, nullptr); }

json::Read<std::vector<Event>> events_from_json(const json::Value& value) { return read_events(value, nullptr); }

json::Read<Cache> cache_from_json(const json::Value& value) { return read_cache_record(value, nullptr); }

json::Read<std::optional<Cache>> read_cache(const json::Value& value, const json::Annotations* notes) {
  // Null is a successful read that holds no cache, which callers must tell apart from a failed
  // read.
  if (value.is_null()) return std::optional<Cache>();
  CORE_TRY(auto cache, read_cache_record(value, notes));
  return std::optional<Cache>(std::move(cache));
}

// One event that does not read fails the whole list, so a caller gets every event or an error,
// never a part. An empty array gives an empty list.
json::Read<std::vector<Event>> read_events(const json::Value& value, const json::Annotations* notes) {
  if (!value.is_array())
    return unexpected(json::value_error(
        value, notes, std::string("invalid type: ") + value.type_name() + ", expected a list of events"));
  std::vector<Event> events;
  events.reserve(value.size());
  for (const auto& item : value.get_ref<const json::Array&>()) {
    CORE_TRY(auto event, read_event(item, notes));
    events.push_back(std::move(event));
  }
  return events;
}

// Appends to `sink` without clearing it. The names are spelled out here and must stay equal to
// those in `cache_names`, or the reader would not find its members. A comma goes before each event
// but the first: two events give [E1,E2], none gives [].
void cache_to_text(const Cache& cache, std::string& sink) {
  sink += "{\"events\":[";
  for (std::size_t i = 0; i < cache.events.size(); ++i) {
    if (i > 0) sink += ',';
    event_to_text(cache.events[i], sink);
  }
  sink += "],\"fetched_at\":";
  json::append_string(sink, cache.fetched_at);
  sink += '}';
}

void event_to_text(const Event& event, std::string& sink) { json::append_record_text(event_table, sink, event); }

}  // namespace core::agenda
