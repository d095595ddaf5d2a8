#include "core/agenda/ics/calendar_parser.hpp"

#include <optional>
#include <string>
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

// `ends`: where each event's properties end in the calendar's list of them.
void with_event_views(Calendar& calendar, const std::vector<std::size_t>& ends) {
  calendar.events.reserve(ends.size());
  std::size_t from = 0;
  for (const std::size_t end : ends) {
    calendar.events.emplace_back(calendar.event_properties.data() + from, end - from);
    from = end;
  }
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
  // Every event's properties go into one list of the calendar's, and each
  // event's end is noted: the views of them are made once the list no
  // longer grows.
  std::vector<std::size_t> ends;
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
        ends.push_back(calendar.event_properties.size());
        in_event = false;
      }
      if (open.empty()) {
        ++at_;
        with_event_views(calendar, ends);
        return Item{Kind::calendar, std::move(calendar)};
      }
    } else if (open.size() == 1) {
      calendar.properties.push_back(std::move(*property));
    } else if (in_event && open.size() == 2) {
      calendar.event_properties.push_back(std::move(*property));
    }
  }
  return error();
}

}  // namespace core::agenda::ics
