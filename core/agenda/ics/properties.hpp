#pragma once
// Looking up and reading the properties of one calendar or event, as the
// iCalendar import needs them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/agenda/ics/calendar_parser.hpp"
#include "core/result.hpp"

namespace core::agenda {

// The one property named `name` (ASCII letter case aside), or none; two or
// more give "Dubbel agendaveld " and `name` as given.
[[nodiscard]] Result<const ics::Property*> find_property(const ics::Properties& properties, std::string_view name);

// The value of find_property's property; none when there is no such
// property or it has no value.
[[nodiscard]] Result<std::optional<std::string_view>> property_text(const ics::Properties& properties,
                                                                    std::string_view name);

// The value of the property's one parameter `name` (ASCII letter case
// aside) with its leading and trailing double quotes removed; none without
// such a parameter. Two such parameters, or one with an empty or several
// values, give "Dubbele/ongeldige agendaparameter".
[[nodiscard]] Result<std::optional<std::string_view>> find_parameter(const ics::Property& property,
                                                                  std::string_view name);

// True when a property is named exactly (upper case) RRULE, RDATE, EXDATE,
// DURATION or RECURRENCE-ID.
[[nodiscard]] bool has_recurrence(const ics::Properties& properties);

// The value with "\n", "\N", "\\", "\," and "\;" undone; any other escape,
// or a backslash at the end, gives "Ongeldige tekstcodering in agenda".
[[nodiscard]] Result<std::string> unescape_text(std::string_view value);

// True for "cancelled" in any ASCII letter case, nothing around it.
[[nodiscard]] bool is_cancelled(std::string_view value);

// Appends the compact JSON text of [name, [values...]] of one parameter,
// values as written.
void append_parameter_pair(std::string& out, const ics::Parameter& parameter);

// The `source_fields` of an event: "NAME:position" to the compact JSON of
// {"params": null or [pairs], "value": the value as written or null}.
[[nodiscard]] records::SourceFields event_source_fields(const ics::Properties& properties);

// Import order: by `start`, then by `id`, bytes compared; stable.
void sort_events(std::vector<Event>& events);

}  // namespace core::agenda
