/*
 * Looks up calendar properties and parameters, decodes their text, and gives imported events their
 * order and their JSON source record. Lookups go on after the first match, because a second one
 * has to become an error. An absent entry is a successful empty result, kept apart from failure.
 * Results are pointers and views of the caller's data, so that data must outlive them.
 */
#include "core/agenda/ics/properties.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "core/agenda/ics/messages.hpp"
#include "core/json/canonical.hpp"
#include "core/text/ascii.hpp"

namespace core::agenda {
namespace {

using text::ascii::equal_ignoring_case;

// Strips every quote at either end, not one pair: two quotes, a, two quotes gives a, and a value
// of quotes alone becomes empty. Quotes further inside stay.
std::string_view without_quotes(std::string_view value) {
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return value;
}

}  // namespace

Result<const ics::Property*> find_property(const ics::Properties& properties, std::string_view name) {
  const ics::Property* found = nullptr;
  for (const auto& p : properties) {
    if (!equal_ignoring_case(p.name, name)) continue;
    // A repeated property fails even when both carry the same value, so no caller depends on which
    // came first.
    if (found != nullptr) return fail(ics::messages::duplicate_property(name));
    found = &p;
  }
  return found;
}

Result<std::optional<std::string_view>> property_text(const ics::Properties& properties, std::string_view name) {
  CORE_TRY(const ics::Property* p, find_property(properties, name));
  // A property without a value reads like a missing one here; find_property still tells the two
  // apart.
  if (p == nullptr || !p->value) return std::optional<std::string_view>();
  return std::optional<std::string_view>(*p->value);
}

Result<std::optional<std::string_view>> find_parameter(const ics::Property& property, std::string_view name) {
  const ics::Parameter* found = nullptr;
  for (const auto& p : property.params) {
    if (!equal_ignoring_case(p.name, name)) continue;
    if (found != nullptr) return fail(ics::messages::bad_parameter);
    found = &p;
  }
  if (found == nullptr) return std::optional<std::string_view>();
  // Only a count of one is accepted, so keeping the last value seen is enough and no list is
  // built.
  std::size_t count = 0;
  std::string_view only;
  ics::for_each_value(found->values, [&](std::string_view value) {
    ++count;
    only = value;
  });
  if (count != 1 || only.empty()) return fail(ics::messages::bad_parameter);
  return std::optional<std::string_view>(without_quotes(only));
}

bool has_recurrence(const ics::Properties& properties) {
  // Static, so that the lambda below can read it without a capture.
  static constexpr std::array<std::string_view, 5> names = {"RRULE", "RDATE", "EXDATE", "DURATION", "RECURRENCE-ID"};
  return std::any_of(properties.begin(), properties.end(), [](const ics::Property& p) {
    return std::find(names.begin(), names.end(), p.name) != names.end();
  });
}

Result<std::string> unescape_text(std::string_view value) {
  std::string out;
  // An escape turns two bytes into one, so the result never outgrows this reservation.
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out.push_back(value[i]);
      continue;
    }
    // Steps onto the escaped character, which the loop's own increment then passes. Two
    // backslashes followed by n therefore give a backslash and an n, not a line break.
    if (++i == value.size()) return fail(ics::messages::bad_escape);
    switch (value[i]) {
      case 'n':
      case 'N': out.push_back('\n'); break;
      case '\\':
      case ',':
      case ';': out.push_back(value[i]); break;
      default: return fail(ics::messages::bad_escape);
    }
  }
  return out;
}

bool is_cancelled(std::string_view value) { return equal_ignoring_case(value, "cancelled"); }

// A parameter TZID with one value X is appended as ["TZID",["X"]]; without values the inner list
// is empty.
void append_parameter_pair(std::string& out, const ics::Parameter& parameter) {
  out.push_back('[');
  json::append_string(out, parameter.name);
  out += ",[";
  bool first = true;
  ics::for_each_value(parameter.values, [&](std::string_view value) {
    if (!first) out.push_back(',');
    first = false;
    json::append_string(out, value);
  });
  out += "]]";
}

namespace {

// The canonical text of {"params":…,"value":…}, written as it goes rather
// than built as a value first: every property of every event has one.
std::string source_field_text(const ics::Property& property) {
  std::string text;
  text.reserve(64 + (property.value ? property.value->size() : 0));
  text += "{\"params\":";
  if (property.params.empty()) text += "null";
  else {
    text.push_back('[');
    for (std::size_t i = 0; i < property.params.size(); ++i) {
      if (i > 0) text.push_back(',');
      append_parameter_pair(text, property.params[i]);
    }
    text.push_back(']');
  }
  text += ",\"value\":";
  // An absent value becomes null and an empty one an empty JSON string, so the two stay distinct.
  if (property.value) json::append_string(text, *property.value);
  else text += "null";
  text.push_back('}');
  return text;
}

}  // namespace

records::SourceFields event_source_fields(const ics::Properties& properties) {
  records::SourceFields fields;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    // The position keeps repeated names apart: ATTENDEE at 3 and 4 becomes ATTENDEE:3 and
    // ATTENDEE:4. Without it emplace would drop the second.
    std::string name(properties[i].name);
    name += ':';
    name += std::to_string(i);
    fields.emplace(std::move(name), source_field_text(properties[i]));
  }
  return fields;
}

void sort_events(std::vector<Event>& events) {
  // Positions are sorted and each event is then moved once, along its cycle
  // of the order: an event is large to move about, and a second list of a
  // thousand of them large to make and free.
  std::vector<std::size_t> order(events.size());
  // After the sort, order[k] is the present index of the event that belongs at k. The events
  // themselves stay put until then, since the comparison reads them by index.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Event& x = events[a];
    const Event& y = events[b];
    return x.start != y.start ? x.start < y.start : x.id < y.id;
  });
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;  // in place, or placed along an earlier cycle
    // With order {2, 0, 1}, event 0 is held, event 2 moves to place 0, event 1 to place 2, and the
    // held one ends in place 1.
    Event held = std::move(events[start]);
    std::size_t at = start;
    while (order[at] != start) {
      events[at] = std::move(events[order[at]]);
      // Marks the filled place as done and goes on to the place just emptied; the check at the top
      // of the outer loop relies on these marks.
      at = std::exchange(order[at], at);
    }
    events[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace core::agenda
