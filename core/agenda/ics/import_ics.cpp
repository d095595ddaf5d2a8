#include "core/agenda/ics/import_ics.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "core/agenda/check.hpp"
#include "core/agenda/ics/calendar_parser.hpp"
#include "core/agenda/ics/event_time.hpp"
#include "core/agenda/ics/messages.hpp"
#include "core/agenda/ics/properties.hpp"
#include "core/agenda/zone_rules.hpp"
#include "core/constants.hpp"
#include "core/text/ascii.hpp"
#include "core/text/derived_id.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::agenda {
namespace {

using text::ascii::equal_ignoring_case;

constexpr std::string_view default_zone = "Europe/Amsterdam";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The length of the one character at the start (or end) of `text` when it
// is white space, else 0. The text around it need not be UTF-8: a fold may
// split a character, which only unfolding puts back together.
std::size_t white_space_at(std::string_view text, bool at_end) {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const auto piece = at_end ? text.substr(text.size() - length) : text.substr(0, length);
    if (!text::utf8::is_valid(piece)) continue;
    std::size_t at = 0;
    return text::unicode::is_white_space(text::utf8::next(piece, at)) ? length : 0;
  }
  return 0;
}

// Without its byte-order marks and the white space around it.
std::string_view trimmed(std::string_view text) {
  while (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  while (const std::size_t n = white_space_at(text, false)) text.remove_prefix(n);
  while (const std::size_t n = white_space_at(text, true)) text.remove_suffix(n);
  return text;
}

std::string_view without_cr(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// The first and last lines must be BEGIN:VCALENDAR and END:VCALENDAR.
bool framed(std::string_view text) {
  const std::size_t first_end = text.find('\n');
  const std::size_t last_start = text.rfind('\n');
  if (first_end == std::string_view::npos) return false;
  return equal_ignoring_case(without_cr(text.substr(0, first_end)), "BEGIN:VCALENDAR") &&
         equal_ignoring_case(without_cr(text.substr(last_start + 1)), "END:VCALENDAR");
}

Result<ics::Calendar> only_calendar(ics::CalendarParser& parser) {
  auto first = parser.next();
  if (first.kind == ics::CalendarParser::Kind::end) return fail(ics::messages::no_calendar);
  if (first.kind == ics::CalendarParser::Kind::error) return fail(ics::messages::syntax_error);
  if (parser.next().kind != ics::CalendarParser::Kind::end) return fail(ics::messages::one_calendar);
  if (first.calendar.events.size() > max_ics_events) return fail(ics::messages::too_many_events);
  return std::move(first.calendar);
}

Result<const ZoneRow*> calendar_zone(const ics::Properties& properties) {
  CORE_TRY(const auto name, property_text(properties, "X-WR-TIMEZONE"));
  const ZoneRow* zone = find_zone(name ? *name : default_zone);
  if (zone == nullptr) return fail(ics::messages::unknown_calendar_zone);
  return zone;
}

Result<std::string> text_or(const ics::Properties& properties, std::string_view name, std::string_view fallback) {
  CORE_TRY(const auto value, property_text(properties, name));
  if (!value) return std::string(fallback);
  return unescape_text(*value);
}

Result<void> read_times(const ics::Properties& properties, const ZoneRow& zone, Event& event) {
  CORE_TRY(const ics::Property* start, find_property(properties, "DTSTART"));
  if (start == nullptr) return fail(ics::messages::no_start);
  CORE_TRY(EventTime begin, parse_event_time(*start, zone));
  CORE_TRY(const ics::Property* end, find_property(properties, "DTEND"));
  event.all_day = begin.all_day;
  if (end != nullptr) {
    CORE_TRY(EventTime until, parse_event_time(*end, zone));
    if (until.all_day != begin.all_day) return fail(ics::messages::mixed_forms);
    event.end = std::move(until.text);
  } else if (begin.all_day) {
    CORE_TRY(event.end, next_day(begin.text));
  } else {
    event.end = begin.text;
  }
  event.start = std::move(begin.text);
  return ok();
}

// For each event, whether one before it has the same UID: found for all of
// them at once by sorting their places, rather than by a set grown node by
// node. An event whose UID does not read is read_event's to refuse, before
// any event after it is looked at.
std::vector<bool> repeated_uids(const std::vector<ics::Properties>& events) {
  std::vector<std::string_view> uids(events.size());
  for (std::size_t i = 0; i < events.size(); ++i)
    if (const auto uid = property_text(events[i], "UID"); uid.ok() && *uid) uids[i] = **uid;
  std::vector<std::size_t> order(events.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return uids[a] < uids[b]; });
  std::vector<bool> repeated(events.size());
  for (std::size_t k = 1; k < order.size(); ++k)
    repeated[order[k]] = !uids[order[k]].empty() && uids[order[k]] == uids[order[k - 1]];
  return repeated;
}

// `repeated_uid`: an event before this one has its UID.
Result<Event> read_event(const ics::Properties& properties, const ZoneRow& zone, bool repeated_uid) {
  if (has_recurrence(properties)) return fail(ics::messages::recurrence);
  CORE_TRY(const auto uid, property_text(properties, "UID"));
  if (!uid || uid->empty()) return fail(ics::messages::no_uid);
  if (repeated_uid) return fail(ics::messages::duplicate_uid);
  Event event;
  event.uid = std::string(*uid);
  CORE_CHECK(read_times(properties, zone, event));
  event.source_fields = event_source_fields(properties);
  event.id = text::derived_id(agenda_kind, event.uid);
  CORE_TRY(event.title, text_or(properties, "SUMMARY", "Afspraak"));
  CORE_TRY(event.location, text_or(properties, "LOCATION", ""));
  CORE_TRY(event.description, text_or(properties, "DESCRIPTION", ""));
  CORE_TRY(const auto status, property_text(properties, "STATUS"));
  event.cancelled = status && is_cancelled(*status);
  event.zone = std::string(zone.name);
  event.source_present = true;
  CORE_CHECK(validate_event(event, Identity::derived));
  return event;
}

}  // namespace

Result<std::vector<Event>> import_ics(std::string_view text) {
  if (text.size() > max_ics_bytes) return fail(ics::messages::text_too_large);
  text = trimmed(text);
  if (!framed(text)) return fail(ics::messages::incomplete_text);
  ics::CalendarParser parser(text);  // what the calendar holds are views of it
  CORE_TRY(const ics::Calendar calendar, only_calendar(parser));
  CORE_TRY(const ZoneRow* zone, calendar_zone(calendar.properties));
  const std::vector<bool> repeated = repeated_uids(calendar.events);
  std::vector<Event> events;
  events.reserve(calendar.events.size());
  for (std::size_t i = 0; i < calendar.events.size(); ++i) {
    CORE_TRY(auto event, read_event(calendar.events[i], *zone, repeated[i]));
    events.push_back(std::move(event));
  }
  sort_events(events);
  return events;
}

}  // namespace core::agenda
