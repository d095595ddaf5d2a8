#include "core/agenda/ics/calendar_parser.hpp"

#include <optional>
#include <string>
#include <iterator>
#include <utility>

#include "core/text/ascii.hpp"

namespace core::agenda::ics {
namespace {

using text::ascii::equal_ignoring_case;

// BEGIN or END with a component name and no parameters.
enum class Mark { none, begin, end, bad };

Mark mark_of(const Property& p) {
  const bool begin = equal_ignoring_case(p.name, "BEGIN");
  if (!begin && !equal_ignoring_case(p.name, "END")) return Mark::none;
  if (!p.params.empty() || !p.value) return Mark::bad;
  return begin ? Mark::begin : Mark::end;
}

}  // namespace

CalendarParser::CalendarParser(std::string_view text) : lines_(unfold(text, joined_)) {}

CalendarParser::Item CalendarParser::next() {
  const auto error = [this] {
    at_ = lines_.size();
    return Item{Kind::error, {}};
  };
  while (at_ < lines_.size() && lines_[at_].empty()) ++at_;
  if (at_ == lines_.size()) return Item{};

  Calendar calendar;
  std::vector<std::string_view> open;  // component names, outermost first
  // The open event's properties gather here and go into the calendar at
  // its end, in a list of their exact number: one allocation an event.
  Properties event;
  bool in_event = false;
  for (; at_ < lines_.size(); ++at_) {
    if (lines_[at_].empty()) continue;
    auto property = read_content_line(lines_[at_]);
    if (!property) return error();
    const Mark mark = mark_of(*property);
    if (mark == Mark::bad) return error();
    if (open.empty() && (mark != Mark::begin || !equal_ignoring_case(*property->value, "VCALENDAR"))) return error();
    if (mark == Mark::begin) {
      if (open.size() == 1) in_event = equal_ignoring_case(*property->value, "VEVENT");
      open.push_back(*property->value);
    } else if (mark == Mark::end) {
      if (!equal_ignoring_case(open.back(), *property->value)) return error();
      open.pop_back();
      if (in_event && open.size() == 1) {
        calendar.events.emplace_back(std::make_move_iterator(event.begin()), std::make_move_iterator(event.end()));
        event.clear();
        in_event = false;
      }
      if (open.empty()) {
        ++at_;
        return Item{Kind::calendar, std::move(calendar)};
      }
    } else if (open.size() == 1) {
      calendar.properties.push_back(std::move(*property));
    } else if (in_event && open.size() == 2) {
      event.push_back(std::move(*property));
    }
  }
  return error();
}

}  // namespace core::agenda::ics
