#include "core/agenda/ics/content_line.hpp"

#include <gtest/gtest.h>

#include "core/agenda/ics/calendar_parser.hpp"

namespace core::agenda::ics {
namespace {

using Lines = std::vector<std::string>;
using Views = std::vector<std::string_view>;

Views values_of(const Parameter& parameter) {
  Views out;
  for_each_value(parameter.values, [&](std::string_view value) { out.push_back(value); });
  return out;
}

Lines unfolded(std::string_view text) {
  std::string joined;
  const auto lines = unfold(text, joined);
  return Lines(lines.begin(), lines.end());
}

TEST(IcsUnfold, FoldsJoinOnBytes) {
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"A:1\r\nB:2", {"A:1", "B:2"}},
      {"A:1\nB:2\n", {"A:1", "B:2", ""}},
      {"SUMMARY:Repe\r\n titie", {"SUMMARY:Repetitie"}},
      {"SUMMARY:Repe\n\ttitie", {"SUMMARY:Repetitie"}},
      {"SUMMARY:a\r\n  b", {"SUMMARY:a b"}},                               // only the first blank is the fold's
      {"SUMMARY:Caf\xc3\r\n \xa9", {"SUMMARY:Caf\xc3\xa9"}},               // a fold inside "é"
      {"A:1\r\n\r\n B", {"A:1", "B"}},                                     // the fold continues the empty line
      {"A:x\ry", {"A:x\ry"}},                                              // a carriage return inside a line stays
      {"A:1\r\n 2\r\nB:3\r\n 4\r\n\t5\r\nC:6", {"A:12", "B:345", "C:6"}},  // joined lines side by side
  };
  for (const auto& c : cases) EXPECT_EQ(unfolded(c.text), c.lines) << c.text;
}

TEST(IcsContentLine, ReadsNameParametersAndValue) {
  const auto p = read_content_line(R"(DTSTART;tzid="Europe/Amsterdam";X-A=a,"b:;,c",:20240501T200000)");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "DTSTART");
  ASSERT_EQ(p->params.size(), 2u);
  EXPECT_EQ(p->params[0].name, "TZID");
  EXPECT_EQ(values_of(p->params[0]), Views{"\"Europe/Amsterdam\""});
  EXPECT_EQ(p->params[1].name, "X-A");
  EXPECT_EQ(values_of(p->params[1]), (Views{"a", "\"b:;,c\"", ""}));
  EXPECT_EQ(p->value, "20240501T200000");
}

// A parameter's values part at the commas outside quotes, empty ones kept.
TEST(IcsContentLine, ParameterValuesSplitOutsideQuotes) {
  const struct {
    std::string_view line;
    Views values;
  } cases[] = {
      {"X;P=:v", {""}},
      {"X;P=,:v", {"", ""}},
      {"X;P=a,b;Q=c:v", {"a", "b"}},
      {"X;P=\"a,b\":v", {"\"a,b\""}},
      {"X;P=\"\",\"\":v", {"\"\"", "\"\""}},
      {"X;P=a,\"b;c\",d:v", {"a", "\"b;c\"", "d"}},
      {"X;P=\"a\",:v", {"\"a\"", ""}},
  };
  for (const auto& c : cases) {
    const auto p = read_content_line(c.line);
    ASSERT_TRUE(p) << c.line;
    EXPECT_EQ(values_of(p->params.front()), c.values) << c.line;
  }
}

TEST(IcsContentLine, ValuesKeepWhatFollowsTheFirstColon) {
  const struct {
    std::string_view line;
    std::optional<std::string_view> value;
  } cases[] = {
      {"SUMMARY:", std::nullopt},
      {"summary:Zaal\\, 2", "Zaal\\, 2"},
      {"URL:https://divadi.nl/a;b=c", "https://divadi.nl/a;b=c"},
      {"X-EMPTY;P=:", std::nullopt},
      {"DESCRIPTION:\t tab", "\t tab"},
      {"SUMMARY:Caf\xc3\xa9", "Caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    const auto p = read_content_line(c.line);
    ASSERT_TRUE(p) << c.line;
    EXPECT_EQ(p->value, c.value) << c.line;
  }
}

TEST(IcsContentLine, RefusesBrokenLines) {
  const std::string_view cases[] = {
      "",                       // no name
      "SUMMARY",                // no colon
      "stray text line",        // space in the name
      ":value",                 // no name
      "SUM_MARY:x",             // "_" in a name
      "DTSTART;TZID:x",         // parameter without "="
      "DTSTART;=a:x",           // parameter without name
      "DTSTART;TZID=\"a:x",     // unclosed quote
      "DTSTART;TZID=a\"b\":x",  // quote inside a bare value
      "DTSTART;TZID=\"a\"b:x",  // text after a quoted value
      "SUMMARY:a\x01z",         // control character
      "SUMMARY:a\rz",           // carriage return inside a line
      "SUMMARY:\xc3",           // cut character
      "SUMMARY:\xff",           // no UTF-8
      "SUMMARY:a\x7fz",         // delete
      "SUMMARY:\xc3\xa9\x01",   // control character after a character beyond ASCII
      "SUMMARY:\xc3\xa9\xc3",   // cut character after a whole one
  };
  for (const auto line : cases) EXPECT_FALSE(read_content_line(line)) << line;
  // Tabs and characters beyond ASCII are text.
  const auto p = read_content_line("SUMMARY:caf\xc3\xa9\t\xe2\x82\xac");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->value, "caf\xc3\xa9\t\xe2\x82\xac");
}

TEST(IcsCalendarParser, GivesCalendarsEventsAndErrors) {
  CalendarParser parser(
      "BEGIN:VCALENDAR\nX-WR-TIMEZONE:UTC\n\nBEGIN:VTIMEZONE\nTZID:X\nBEGIN:STANDARD\nTZOFFSETTO:+0100\n"
      "END:STANDARD\nEND:VTIMEZONE\nbegin:vevent\nUID:1\nBEGIN:VALARM\nACTION:DISPLAY\nEND:VALARM\n"
      "SUMMARY:a\nEND:VEVENT\nBEGIN:VTODO\nUID:2\nEND:VTODO\nEND:VCALENDAR\nBEGIN:VCALENDAR\nEND:VCALENDAR");
  const auto first = parser.next();
  ASSERT_EQ(first.kind, CalendarParser::Kind::calendar);
  ASSERT_EQ(first.calendar.properties.size(), 1u);
  EXPECT_EQ(first.calendar.properties[0].name, "X-WR-TIMEZONE");
  ASSERT_EQ(first.calendar.events.size(), 1u);
  ASSERT_EQ(first.calendar.events[0].size(), 2u);  // the alarm's ACTION is not the event's
  EXPECT_EQ(first.calendar.events[0][1].name, "SUMMARY");
  EXPECT_EQ(parser.next().kind, CalendarParser::Kind::calendar);
  EXPECT_EQ(parser.next().kind, CalendarParser::Kind::end);

  const std::string_view broken[] = {
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VCALENDAR\nEND:VEVENT",  // closed under another name
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:1",                      // left open
      "BEGIN:VCALENDAR\ngarbage\nEND:VCALENDAR",                   // a line that does not read
      "BEGIN:VCALENDAR\nBEGIN;X=1:VEVENT\nEND:VEVENT\nEND:VCALENDAR",
      "BEGIN:VCALENDAR\nBEGIN:\nEND:VCALENDAR",
      "UID:1\nBEGIN:VCALENDAR\nEND:VCALENDAR",  // outside a calendar
      "BEGIN:VEVENT\nEND:VEVENT",
  };
  for (const auto text : broken) {
    CalendarParser p(text);
    EXPECT_EQ(p.next().kind, CalendarParser::Kind::error) << text;
    EXPECT_EQ(p.next().kind, CalendarParser::Kind::end) << text;
  }
  EXPECT_EQ(CalendarParser("\n\n").next().kind, CalendarParser::Kind::end);
}

// Folded lines are read from the parser's own copy of them: every one of
// many keeps its text while the parser goes on, in the calendar and its event.
TEST(IcsCalendarParser, KeepsFoldedLines) {
  std::string text = "BEGIN:VCALENDAR\r\nX-WR-CAL\r\n NAME:Band\r\nBEGIN:VEVENT\r\n";
  for (int i = 0; i < 200; ++i)
    text += "X-" + std::to_string(i) + ":" + std::string(70, 'a') + "\r\n b" + std::to_string(i) + "\r\n";
  text += "SUMMARY:Re\r\n pe\r\n\ttitie\r\nEND:VEVENT\r\nEND:VCALENDAR";
  CalendarParser parser(text);
  const auto item = parser.next();
  ASSERT_EQ(item.kind, CalendarParser::Kind::calendar);
  ASSERT_EQ(item.calendar.properties.size(), 1u);
  EXPECT_EQ(item.calendar.properties[0].name, "X-WR-CALNAME");
  EXPECT_EQ(item.calendar.properties[0].value, "Band");
  ASSERT_EQ(item.calendar.events.size(), 1u);
  const Properties& event = item.calendar.events[0];
  ASSERT_EQ(event.size(), 201u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(event[i].value, std::string(70, 'a') + "b" + std::to_string(i)) << i;
  EXPECT_EQ(event[200].value, "Repetitie");
}

}  // namespace
}  // namespace core::agenda::ics
