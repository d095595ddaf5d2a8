#pragma once
// Calendars (VCALENDAR components) of an iCalendar text, one at a time.
// A calendar gives its own properties and its events (VEVENT components
// directly inside it); every other component, and the components inside an
// event (alarms), is read for its syntax and passed over. Empty logical
// lines are passed over too.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/agenda/ics/content_line.hpp"

namespace core::agenda::ics {

// The properties of one calendar or event, a view of its calendar's.
using Properties = std::span<const Property>;

// Moved, never copied: `events` are views of `event_properties`, whose room
// goes along with a move.
struct Calendar {
  std::vector<Property> properties;
  std::vector<Property> event_properties;  // every event's, one event after the other
  std::vector<Properties> events;

  Calendar() = default;
  Calendar(Calendar&&) = default;
  Calendar& operator=(Calendar&&) = default;
  Calendar(const Calendar&) = delete;
  Calendar& operator=(const Calendar&) = delete;
};

// The texts of the calendars it gives are views of `text` and of the
// parser: both must outlive them.
class CalendarParser {
 public:
  explicit CalendarParser(std::string_view text);
  CalendarParser(const CalendarParser&) = delete;
  CalendarParser& operator=(const CalendarParser&) = delete;

  enum class Kind { calendar, error, end };
  struct Item {
    Kind kind = Kind::end;
    Calendar calendar;  // for Kind::calendar
  };

  // The next calendar; an error item when the text breaks the syntax there
  // (a line that does not read, a component left open or closed under
  // another name, anything outside a calendar); `end` after the last one.
  // After an error item every call gives `end`.
  [[nodiscard]] Item next();

 private:
  std::string joined_;  // the lines that folds continued
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
};

}  // namespace core::agenda::ics
