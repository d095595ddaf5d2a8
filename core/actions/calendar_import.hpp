#pragma once
// Bringing an iCalendar text into the library's own agenda, as
// `agenda/preview_ics` and `agenda/import_ics` share it: the body is read,
// the calendar merged with the agenda as it stands and every changed
// appointment committed into a working copy of the document.

#include <cstddef>
#include <cstdint>

#include "core/library/calendar_reader.hpp"
#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"

namespace core::actions {

// Changes `working` and answers the number of distinct appointments in the
// calendar; on a message `working` is half changed and must be dropped.
// Appointments that left the calendar stay with `source_present` false, set
// list links stay with their appointments, unchanged appointments are not
// committed again, and heads in the body that differ from an appointment's
// current heads refuse the whole import.
[[nodiscard]] Result<std::size_t> import_calendar(library::Data& working, const json::Value& body,
                                                  const library::CalendarReader& reader, std::uint64_t wall_clock_ms);

}  // namespace core::actions
