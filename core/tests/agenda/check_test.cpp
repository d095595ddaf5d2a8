#include "core/agenda/check.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "core/agenda/event_json.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/helpers.hpp"

namespace core::agenda {
namespace {

using core::testing::message_of;
using core::testing::repeat;

using testing::sample_event;
using testing::set_uid;

constexpr const char* invalid = "Agenda-afspraak ongeldig";

const std::string e_acute = "\xc3\xa9";  // 2 bytes
const std::string nbsp = "\xc2\xa0";     // U+00A0, white space
const std::string nel = "\xc2\x85";      // U+0085, a control character

struct Case {
  const char* what;
  std::function<void(Event&)> change;
  const char* message;  // "" when the event passes
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    Event e = sample_event();
    c.change(e);
    EXPECT_EQ(message_of(validate_event(e)), c.message) << c.what;
  }
}

// The id must be the derived id of the uid, in lower case.
TEST(EventCheck, Identity) {
  expect_cases({
      {"sample", [](Event&) {}, ""},
      {"upper-case id",
       [](Event& e) {
         for (auto& ch : e.id) ch = static_cast<char>(std::toupper(ch));
       },
       invalid},
      {"id of another uid", [](Event& e) { e.uid = "other@example.org"; }, invalid},
      {"uid of 512", [](Event& e) { set_uid(e, repeat(e_acute, 512)); }, ""},
      {"uid of 513", [](Event& e) { set_uid(e, repeat("u", 513)); }, invalid},
      {"empty uid", [](Event& e) { set_uid(e, ""); }, invalid},
      {"uid with line feed", [](Event& e) { set_uid(e, "a\nb"); }, invalid},
  });
}

// Titles count characters, refuse control characters and need something
// besides Unicode white space.
TEST(EventCheck, Title) {
  expect_cases({
      {"240 two-byte characters", [](Event& e) { e.title = repeat(e_acute, 240); }, ""},
      {"241 characters", [](Event& e) { e.title = repeat("t", 241); }, invalid},
      {"empty", [](Event& e) { e.title = ""; }, invalid},
      {"spaces", [](Event& e) { e.title = "   "; }, invalid},
      {"no-break spaces", [](Event& e) { e.title = nbsp + nbsp; }, invalid},
      {"ideographic space", [](Event& e) { e.title = "\xe3\x80\x80"; }, invalid},
      {"padded", [](Event& e) { e.title = nbsp + "Gig "; }, ""},
      {"tab", [](Event& e) { e.title = "a\tb"; }, invalid},
      {"invalid UTF-8", [](Event& e) { e.title = "\xff"; }, invalid},
  });
}

// Location and description count bytes and allow tab and line breaks only.
TEST(EventCheck, FreeTexts) {
  expect_cases({
      {"location of 2,048 bytes", [](Event& e) { e.location = repeat(e_acute, 1024); }, ""},
      {"location of 2,049 bytes", [](Event& e) { e.location = repeat(e_acute, 1024) + "x"; }, invalid},
      {"location with tab and line breaks", [](Event& e) { e.location = "a\tb\nc\r\nd"; }, ""},
      {"location with U+0085", [](Event& e) { e.location = "a" + nel; }, invalid},
      {"location with escape", [](Event& e) { e.location = "a\x1b"; }, invalid},
      {"empty location", [](Event& e) { e.location = ""; }, ""},
      {"description of 24,000 bytes", [](Event& e) { e.description = repeat("d\n", 12'000); }, ""},
      {"description of 24,001 bytes", [](Event& e) { e.description = repeat("d", 24'001); }, invalid},
      {"description with escape", [](Event& e) { e.description = "\x1b[1m"; }, invalid},
      {"description with invalid UTF-8", [](Event& e) { e.description = "\xc3"; }, invalid},
  });
}

// Zones by exact name; set ids in any of the four UUID forms.
TEST(EventCheck, ZoneAndSetId) {
  expect_cases({
      {"lower-case zone", [](Event& e) { e.zone = "europe/amsterdam"; }, invalid},
      {"unknown zone", [](Event& e) { e.zone = "Europe/Atlantis"; }, invalid},
      {"empty zone", [](Event& e) { e.zone = ""; }, invalid},
      {"link name", [](Event& e) { e.zone = "UTC"; }, ""},
      {"empty set_id", [](Event& e) { e.set_id = ""; }, invalid},
      {"bad set_id", [](Event& e) { e.set_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeefg"; }, invalid},
      {"upper-case set_id", [](Event& e) { e.set_id = "0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF"; }, ""},
      {"braced set_id", [](Event& e) { e.set_id = "{0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff}"; }, ""},
      {"URN set_id", [](Event& e) { e.set_id = "urn:uuid:0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"; }, ""},
      {"32-digit set_id", [](Event& e) { e.set_id = "0b8e6f1c3a1d4e2b9f00aabbccddeeff"; }, ""},
  });
}

void add_fields(Event& e, std::size_t count) {
  e.source_fields.clear();
  for (std::size_t i = 0; i < count; ++i) e.source_fields["X-" + std::to_string(i)] = "v";
}

// At most 128 source fields, names of 1 to 160 and values of 0 to 24,000
// characters, no control character in either.
TEST(EventCheck, SourceFields) {
  expect_cases({
      {"128 fields", [](Event& e) { add_fields(e, 128); }, ""},
      {"129 fields", [](Event& e) { add_fields(e, 129); }, invalid},
      {"empty value", [](Event& e) { e.source_fields["X"] = ""; }, ""},
      {"empty name", [](Event& e) { e.source_fields[""] = "v"; }, invalid},
      {"name of 160", [](Event& e) { e.source_fields[repeat(e_acute, 160)] = "v"; }, ""},
      {"name of 161", [](Event& e) { e.source_fields[repeat("n", 161)] = "v"; }, invalid},
      {"value of 24,000 characters", [](Event& e) { e.source_fields["X"] = repeat(e_acute, 24'000); }, ""},
      {"value of 24,001", [](Event& e) { e.source_fields["X"] = repeat("v", 24'001); }, invalid},
      {"line feed in value", [](Event& e) { e.source_fields["X"] = "a\nb"; }, invalid},
      {"tab in name", [](Event& e) { e.source_fields["X\t"] = "v"; }, invalid},
  });
}

void all_day(Event& e, const char* start, const char* end) {
  e.all_day = true;
  e.start = start;
  e.end = end;
}

void timed(Event& e, const char* start, const char* end) {
  e.start = start;
  e.end = end;
}

// All-day events take dates and end after they start; timed events take
// date-times and end no earlier than they start, compared in UTC.
TEST(EventCheck, DatesAndTimes) {
  expect_cases({
      {"next day", [](Event& e) { all_day(e, "2024-05-01", "2024-05-02"); }, ""},
      {"over a leap day", [](Event& e) { all_day(e, "2024-02-28", "2024-03-01"); }, ""},
      {"same day", [](Event& e) { all_day(e, "2024-05-01", "2024-05-01"); }, "Einddatum moet na begindatum liggen"},
      {"day before", [](Event& e) { all_day(e, "2024-05-01", "2024-04-30"); }, "Einddatum moet na begindatum liggen"},
      {"all-day with times", [](Event& e) { all_day(e, "2024-05-01T00:00:00Z", "2024-05-02T00:00:00Z"); },
       "Agendadatum ongeldig"},
      {"no such date", [](Event& e) { all_day(e, "2023-02-29", "2023-03-01"); }, "Agendadatum ongeldig"},
      {"timed with dates", [](Event& e) { timed(e, "2024-05-01", "2024-05-02"); }, "Agendatijd ongeldig"},
      {"no offset", [](Event& e) { timed(e, "2024-05-01T20:00:00", "2024-05-01T21:00:00"); }, "Agendatijd ongeldig"},
      {"equal instants", [](Event& e) { timed(e, "2024-05-01T20:00:00+02:00", "2024-05-01T18:00:00Z"); }, ""},
      {"a second early", [](Event& e) { timed(e, "2024-05-01T20:00:00+02:00", "2024-05-01T17:59:59Z"); },
       "Eindtijd ligt voor begintijd"},
      {"a fraction early", [](Event& e) { timed(e, "2024-05-01T18:00:00.001Z", "2024-05-01T18:00:00Z"); },
       "Eindtijd ligt voor begintijd"},
  });
}

// Fill the event's text form to exactly `bytes` bytes.
void grow_to(Event& e, std::size_t bytes) {
  e.description = repeat("d", 24'000);
  e.location = repeat("l", 2'048);
  e.source_fields = {{"A", repeat("a", 24'000)}, {"B", ""}};
  std::string text;
  event_to_text(e, text);
  ASSERT_LE(text.size(), bytes);
  e.source_fields["B"] = repeat("b", bytes - text.size());
}

// The whole event's text form may be 60,000 bytes; the first failed rule
// gives the answer when several fail.
TEST(EventCheck, SizeAndOrder) {
  expect_cases({
      {"60,000 bytes", [](Event& e) { grow_to(e, 60'000); }, ""},
      {"60,001 bytes", [](Event& e) { grow_to(e, 60'001); }, "Agenda-afspraak is te groot"},
      {"bad zone and bad date",
       [](Event& e) {
         e.zone = "Mars/Olympus";
         timed(e, "gisteren", "morgen");
       },
       invalid},
      {"bad date and too big",
       [](Event& e) {
         grow_to(e, 60'001);
         all_day(e, "2024-05-02", "2024-05-01");
       },
       "Einddatum moet na begindatum liggen"},
  });
}

// An id its caller derived from the uid is taken as it stands; every other
// rule holds as before, in the same order.
TEST(EventCheck, DerivedIdentity) {
  const Case cases[] = {
      {"sample", [](Event&) {}, ""},
      {"uid of 513", [](Event& e) { set_uid(e, repeat("u", 513)); }, invalid},
      {"empty title", [](Event& e) { e.title = ""; }, invalid},
      {"end before start", [](Event& e) { e.end = "2024-05-01T19:00:00+02:00"; }, "Eindtijd ligt voor begintijd"},
      {"60,000 bytes", [](Event& e) { grow_to(e, 60'000); }, ""},
      {"60,001 bytes", [](Event& e) { grow_to(e, 60'001); }, "Agenda-afspraak is te groot"},
  };
  for (const auto& c : cases) {
    Event e = sample_event();
    c.change(e);
    EXPECT_EQ(message_of(validate_event(e, Identity::derived)), c.message) << c.what;
    EXPECT_EQ(message_of(validate_event(e)), c.message) << c.what;
  }
}

// Items under an "agenda:" key must hold a readable, valid event of that id,
// checked in that order.
TEST(AgendaItem, KeyAndValue) {
  const Event event = sample_event();
  const std::string key = item_key(event);
  EXPECT_EQ(key, "agenda:21057deb-0596-5ed2-9f50-1ffbd627fc96");
  EXPECT_EQ(message_of(validate_item(key, event_to_json(event))), "");

  const Event other = sample_event("other@example.org");
  EXPECT_EQ(message_of(validate_item(key, event_to_json(other))), "Afspraakidentiteit wijkt af");
  EXPECT_EQ(message_of(validate_item("agenda:" + event.uid, event_to_json(event))), "Afspraakidentiteit wijkt af");

  json::Value unreadable = event_to_json(event);
  unreadable.erase("uid");
  EXPECT_EQ(message_of(validate_item(key, unreadable)), invalid);
  EXPECT_EQ(message_of(validate_item(key, json::Value(5))), invalid);

  Event late = other;
  timed(late, "2024-05-01T20:00:00Z", "2024-05-01T19:00:00Z");
  EXPECT_EQ(message_of(validate_item(key, event_to_json(late))), "Eindtijd ligt voor begintijd");
}

Cache cache_of(std::size_t events) {
  Cache cache{{}, "2024-04-30T12:00:00Z"};
  for (std::size_t i = 0; i < events; ++i) cache.events.push_back(sample_event("gig-" + std::to_string(i)));
  return cache;
}

// 1,000 distinct valid events pass; the count is refused before any event
// is looked at, and the fetch time before the count.
TEST(CacheCheck, Limits) {
  EXPECT_EQ(message_of(validate_agenda_cache(cache_of(0))), "");
  EXPECT_EQ(message_of(validate_agenda_cache(cache_of(1'000))), "");

  Cache too_many = cache_of(0);
  too_many.events.resize(1'001);  // empty events, each failing its own check
  EXPECT_EQ(message_of(validate_agenda_cache(too_many)), "Te veel agenda-afspraken");
  too_many.fetched_at = "2024-04-30";
  EXPECT_EQ(message_of(validate_agenda_cache(too_many)), "Agendaversie ongeldig");
}

// Events are checked in list order, each by its own rules and then against
// the ids before it.
TEST(CacheCheck, EventsInOrder) {
  Cache repeated = cache_of(2);
  repeated.events.push_back(repeated.events[0]);
  EXPECT_EQ(message_of(validate_agenda_cache(repeated)), "Dubbele agenda-afspraak");

  repeated.events.back().end = "2024-05-01T00:00:00Z";
  EXPECT_EQ(message_of(validate_agenda_cache(repeated)), "Eindtijd ligt voor begintijd");

  Cache bad_first = cache_of(2);
  bad_first.events[0].title = " ";
  bad_first.events.push_back(bad_first.events[1]);
  EXPECT_EQ(message_of(validate_agenda_cache(bad_first)), "Agenda-afspraak ongeldig");
}

}  // namespace
}  // namespace core::agenda
