#include "core/agenda/check.hpp"

#include <set>

#include "core/agenda/event_json.hpp"
#include "core/agenda/messages.hpp"
#include "core/agenda/zone_names.hpp"
#include "core/constants.hpp"
#include "core/text/date_time.hpp"
#include "core/text/derived_id.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "core/text/unicode.hpp"

namespace core::agenda {
namespace {

constexpr std::size_t max_uid = 512;
constexpr std::size_t max_title = 240;
constexpr std::size_t max_location_bytes = 2'048;
constexpr std::size_t max_description_bytes = 24'000;
constexpr std::size_t max_source_fields = 128;
constexpr std::size_t max_source_field_name = 160;
constexpr std::size_t max_source_field_value = 24'000;
constexpr std::size_t max_event_text = 60'000;  // bytes of the text form

bool valid_free_text_of(std::string_view text, std::size_t most_bytes) {
  return text.size() <= most_bytes && text::valid_free_text(text);
}

bool valid_source_fields(const records::SourceFields& fields) {
  if (fields.size() > max_source_fields) return false;
  for (const auto& [name, text] : fields)
    if (!text::valid_text(name, 1, max_source_field_name) || !text::valid_text(text, 0, max_source_field_value))
      return false;
  return true;
}

// Every rule whose failure reads "Agenda-afspraak ongeldig"; the id rule
// only when the id is not known to be derived from the uid.
bool valid_fields(const Event& e, Identity identity) {
  return (identity == Identity::derived || e.id == text::derived_id(agenda_kind, e.uid)) &&
         text::valid_text(e.uid, 1, max_uid) && text::valid_text(e.title, 1, max_title) &&
         !text::unicode::is_blank(e.title) && valid_free_text_of(e.location, max_location_bytes) &&
         valid_free_text_of(e.description, max_description_bytes) && is_zone_name(e.zone) &&
         (!e.set_id || text::is_uuid_text(*e.set_id)) && valid_source_fields(e.source_fields);
}

// All-day events end on the day after their last day.
Result<void> check_dates(const Event& e) {
  const auto start = text::parse_calendar_date(e.start);
  const auto end = text::parse_calendar_date(e.end);
  if (!start || !end) return fail(messages::agenda_date_invalid);
  if (*end <= *start) return fail(messages::end_date_before_start);
  return ok();
}

Result<void> check_times(const Event& e) {
  const auto start = text::parse_date_time(e.start);
  const auto end = text::parse_date_time(e.end);
  if (!start || !end) return fail(messages::agenda_time_invalid);
  if (*end < *start) return fail(messages::end_time_before_start);
  return ok();
}

// True when the event's text form cannot pass the size limit: no byte of a
// text takes more than six in JSON (\u00XX), and what lies around the texts
// is far less than `around` (names, quotes, flags, nulls).
bool surely_small(const Event& e) {
  constexpr std::size_t around = 512;
  std::size_t bytes = e.id.size() + e.uid.size() + e.title.size() + e.location.size() + e.description.size() +
                      e.start.size() + e.end.size() + e.zone.size() + (e.set_id ? e.set_id->size() : 0);
  for (const auto& [name, text] : e.source_fields) bytes += name.size() + text.size() + 1;
  return 6 * bytes + around + 6 * e.source_fields.size() <= max_event_text;
}

}  // namespace

Result<void> validate_event(const Event& event, Identity identity) {
  if (!valid_fields(event, identity)) return fail(messages::event_invalid);
  CORE_CHECK(event.all_day ? check_dates(event) : check_times(event));
  if (surely_small(event)) return ok();
  // Only the size is wanted: written where the room is already there, as
  // every event of an import is checked in turn.
  thread_local std::string text;
  text.clear();
  event_to_text(event, text);
  if (text.size() > max_event_text) return fail(messages::event_too_large);
  return ok();
}

Result<void> validate_item(std::string_view key, const json::Value& value) {
  const auto event = event_from_json(value);
  if (!event) return fail(messages::event_invalid);
  CORE_CHECK(validate_event(*event));
  if (key != item_key(*event)) return fail(messages::event_identity_differs);
  return ok();
}

Result<void> validate_agenda_cache(const Cache& cache) {
  if (!text::parse_date_time(cache.fetched_at)) return fail(messages::agenda_version_invalid);
  if (cache.events.size() > max_cache_events) return fail(messages::too_many_events);
  std::set<std::string_view> ids;
  for (const auto& event : cache.events) {
    CORE_CHECK(validate_event(event));
    if (!ids.insert(event.id).second) return fail(messages::duplicate_event);
  }
  return ok();
}

}  // namespace core::agenda
