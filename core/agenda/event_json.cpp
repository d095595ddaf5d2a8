#include "core/agenda/event_json.hpp"

#include "core/json/canonical.hpp"

namespace core::agenda {
namespace {

// Declaration order; the writers and the array form follow it.
enum EventMember : std::size_t {
  m_id,
  m_uid,
  m_title,
  m_location,
  m_description,
  m_start,
  m_end,
  m_all_day,
  m_zone,
  m_cancelled,
  m_source_present,
  m_set_id,
  m_source_fields,
};
constexpr std::string_view event_names[] = {
    "id",      "uid",  "title",     "location",       "description", "start",         "end",
    "all_day", "zone", "cancelled", "source_present", "set_id",      "source_fields",
};
constexpr json::RecordShape event_shape{"Event", event_names, json::Unknown::refuse, std::size(event_names)};

enum CacheMember : std::size_t { m_events, m_fetched_at };
constexpr std::string_view cache_names[] = {"events", "fetched_at"};
constexpr json::RecordShape cache_shape{"Cache", cache_names, json::Unknown::refuse, std::size(cache_names)};

json::Read<Event> read_event(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, event_shape, notes));
  Event e;
  CORE_TRY(e.id, r.text(m_id));
  CORE_TRY(e.uid, r.text(m_uid));
  CORE_TRY(e.title, r.text(m_title));
  CORE_TRY(e.location, r.text(m_location));
  CORE_TRY(e.description, r.text(m_description));
  CORE_TRY(e.start, r.text(m_start));
  CORE_TRY(e.end, r.text(m_end));
  CORE_TRY(e.all_day, r.flag(m_all_day));
  CORE_TRY(e.zone, r.text(m_zone));
  CORE_TRY(e.cancelled, r.flag(m_cancelled));
  CORE_TRY(e.source_present, r.flag(m_source_present));
  CORE_TRY(e.set_id, r.optional_text(m_set_id));
  CORE_TRY(e.source_fields, r.nested<records::SourceFields>(m_source_fields, records::source_fields_from_value));
  return e;
}

json::Read<Cache> read_cache_record(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, cache_shape, notes));
  CORE_TRY(const json::Value* events, r.required(m_events));
  if (!events->is_array()) return unexpected(r.type_error(m_events, "a list of events"));
  Cache c;
  CORE_TRY(c.events, read_events(*events, notes));
  CORE_TRY(c.fetched_at, r.text(m_fetched_at));
  return c;
}

void append_key(std::string& out, EventMember member) {
  if (member != m_id) out += ',';
  json::append_string(out, event_names[member]);
  out += ':';
}

void append_flag(std::string& out, bool flag) { out += flag ? "true" : "false"; }

}  // namespace

json::Value event_to_json(const Event& event) {
  json::Value fields = json::Value::object();
  for (const auto& [name, text] : event.source_fields) fields[name] = text;
  json::Value v = json::Value::object();
  v[event_names[m_id]] = event.id;
  v[event_names[m_uid]] = event.uid;
  v[event_names[m_title]] = event.title;
  v[event_names[m_location]] = event.location;
  v[event_names[m_description]] = event.description;
  v[event_names[m_start]] = event.start;
  v[event_names[m_end]] = event.end;
  v[event_names[m_all_day]] = event.all_day;
  v[event_names[m_zone]] = event.zone;
  v[event_names[m_cancelled]] = event.cancelled;
  v[event_names[m_source_present]] = event.source_present;
  v[event_names[m_set_id]] = event.set_id ? json::Value(*event.set_id) : json::Value(nullptr);
  v[event_names[m_source_fields]] = std::move(fields);
  return v;
}

json::Read<Event> event_from_json(const json::Value& value) { return read_event(value, nullptr); }

json::Read<std::vector<Event>> events_from_json(const json::Value& value) { return read_events(value, nullptr); }

json::Read<Cache> cache_from_json(const json::Value& value) { return read_cache_record(value, nullptr); }

json::Read<std::optional<Cache>> read_cache(const json::Value& value, const json::Annotations* notes) {
  if (value.is_null()) return std::optional<Cache>();
  CORE_TRY(auto cache, read_cache_record(value, notes));
  return std::optional<Cache>(std::move(cache));
}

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

void event_to_text(const Event& event, std::string& sink) {
  using namespace agenda;
  const auto text_member = [&](EventMember member, std::string_view text) {
    append_key(sink, member);
    json::append_string(sink, text);
  };
  sink += '{';
  text_member(m_id, event.id);
  text_member(m_uid, event.uid);
  text_member(m_title, event.title);
  text_member(m_location, event.location);
  text_member(m_description, event.description);
  text_member(m_start, event.start);
  text_member(m_end, event.end);
  append_key(sink, m_all_day);
  append_flag(sink, event.all_day);
  text_member(m_zone, event.zone);
  append_key(sink, m_cancelled);
  append_flag(sink, event.cancelled);
  append_key(sink, m_source_present);
  append_flag(sink, event.source_present);
  append_key(sink, m_set_id);
  if (event.set_id) json::append_string(sink, *event.set_id);
  else sink += "null";
  append_key(sink, m_source_fields);
  sink += '{';
  bool first = true;
  for (const auto& [name, text] : event.source_fields) {
    if (!first) sink += ',';
    first = false;
    json::append_string(sink, name);
    sink += ':';
    json::append_string(sink, text);
  }
  sink += "}}";
}

}  // namespace core::agenda
