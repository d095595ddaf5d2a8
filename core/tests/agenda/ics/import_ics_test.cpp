/*
 * Feeds import_ics iCalendar texts and compares either the stored events or the exact Dutch
 * refusal message. The helpers build those texts from property lines, so a case holds just the
 * lines it is about, each ended by its own line break. Tests of accepted input go through
 * only_event or read the result list themselves; tables of refusals compare message_of with the
 * expected text, where an empty message stands for success. The later tests cover framing,
 * unfolding, sorting and the size and count limits, and padded_to depends on calendar() putting
 * the END:VCALENDAR line last.
 */
#include "core/agenda/ics/import_ics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/derived_id.hpp"

namespace core::agenda {
namespace {

using core::testing::message_of;

// A calendar of the given lines, each event given as its lines.
std::string calendar(std::string_view head, std::initializer_list<std::string_view> events) {
  // Nothing is inserted between the pieces, so head and each event must end in a line break of
  // their own; without it their last property would run into the next BEGIN or END line.
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  text += head;
  for (const auto event : events) {
    text += "BEGIN:VEVENT\r\n";
    text += event;
    text += "END:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// The head holds calendar properties such as X-WR-TIMEZONE, which land before the event and
// outside it.
std::string one_event(std::string_view lines, std::string_view head = "") { return calendar(head, {lines}); }

// The failure is recorded without stopping the test, so a default Event is returned to keep
// front() off an empty list. An accepted text with another count than one also gives the default
// Event, and the caller's own field checks then report it.
Event only_event(const std::string& text) {
  auto events = import_ics(text);
  EXPECT_TRUE(events.ok()) << message_of(events) << "\n" << text;
  if (!events.ok() || events->size() != 1) return {};
  return events->front();
}

// One event with most fields set, checked both as converted and as raw source. The alarm block
// inside it must leave no trace in the event.
TEST(IcsImport, BuildsTheEvent) {
  const auto e = only_event(one_event(
      "UID:gig-1@divadi\r\nDTSTART;TZID=Europe/Amsterdam:20240501T200000\r\nSUMMARY:Optreden\r\n"
      "LOCATION:Zaal\\, 2\r\nDESCRIPTION:Bus\\nom 18:00\r\nSTATUS:Cancelled\r\nBEGIN:VALARM\r\nTRIGGER:-PT1H\r\n"
      "END:VALARM\r\n"));
  EXPECT_EQ(e.id, text::derived_id(agenda_kind, "gig-1@divadi"));
  EXPECT_EQ(e.uid, "gig-1@divadi");
  EXPECT_EQ(e.title, "Optreden");
  EXPECT_EQ(e.location, "Zaal, 2");
  EXPECT_EQ(e.description, "Bus\nom 18:00");
  // 20:00 in Amsterdam on 1 May is summer time, two hours ahead of UTC, hence 18:00Z.
  EXPECT_EQ(e.start, "2024-05-01T18:00:00Z");
  // Without a DTEND a timed event ends at its start.
  EXPECT_EQ(e.end, e.start);
  EXPECT_FALSE(e.all_day);
  EXPECT_EQ(e.zone, "Europe/Amsterdam");
  // STATUS is compared without regard to letter case: the text has "Cancelled".
  EXPECT_TRUE(e.cancelled);
  EXPECT_TRUE(e.source_present);
  EXPECT_FALSE(e.set_id);
  // Each key is the property name, a colon and its position in the event counted from 0, so
  // LOCATION as the fourth line is LOCATION:3. Values keep their escapes, unlike e.location and
  // e.description, and params is null when the property has none.
  const records::SourceFields fields{
      {"UID:0", R"({"params":null,"value":"gig-1@divadi"})"},
      {"DTSTART:1", R"({"params":[["TZID",["Europe/Amsterdam"]]],"value":"20240501T200000"})"},
      {"SUMMARY:2", R"({"params":null,"value":"Optreden"})"},
      {"LOCATION:3", R"({"params":null,"value":"Zaal\\, 2"})"},
      {"DESCRIPTION:4", R"({"params":null,"value":"Bus\\nom 18:00"})"},
      {"STATUS:5", R"({"params":null,"value":"Cancelled"})"},
  };
  // The whole map is compared, so a TRIGGER entry from the alarm would fail here.
  EXPECT_EQ(e.source_fields, fields);
}

TEST(IcsImport, DefaultsAndCalendarZone) {
  // An empty SUMMARY takes the default title, a missing LOCATION gives empty text, and CANCELED
  // with one L does not count as cancelled.
  auto e = only_event(one_event("UID:a\r\nDTSTART:20240501T200000\r\nSUMMARY:\r\nSTATUS:CANCELED\r\n"));
  EXPECT_EQ(e.title, "Afspraak");
  EXPECT_EQ(e.location, "");
  EXPECT_FALSE(e.cancelled);
  EXPECT_EQ(e.zone, "Europe/Amsterdam");
  // The default title does not reach the source fields: the empty value is kept there as null.
  EXPECT_EQ(e.source_fields.at("SUMMARY:2"), R"({"params":null,"value":null})");
  // The calendar's zone applies to a time without a zone of its own: 20:00 in London in May is one
  // hour ahead of UTC, so 19:00Z.
  e = only_event(one_event("UID:a\r\nDTSTART:20240501T200000\r\n", "X-WR-TIMEZONE:Europe/London\r\n"));
  EXPECT_EQ(e.zone, "Europe/London");
  EXPECT_EQ(e.start, "2024-05-01T19:00:00Z");
  // An empty X-WR-TIMEZONE counts as absent and is not refused as an unknown zone.
  e = only_event(one_event("UID:a\r\nDTSTART:20240501T200000\r\n", "X-WR-TIMEZONE:\r\n"));
  EXPECT_EQ(e.zone, "Europe/Amsterdam");
}

// Start and end as stored, and every time the import refuses.
TEST(IcsImport, Times) {
  // An all-day end is the day after the last day: 20241231 alone ends on 2025-01-01, and 99991231
  // is refused because its next day needs a fifth year digit. A time without a zone is read in
  // Amsterdam, so a DTEND of 23:00 becomes 21:00Z even beside a UTC start. On 2024-03-31 Amsterdam
  // skips 02:30 and on 2024-10-27 has it twice, so neither names one instant.
  const struct {
    std::string_view lines;
    std::string_view start, end;
    // Compared for accepted rows only; in a row with a message its value has no effect.
    bool all_day;
    std::string_view message;
  } cases[] = {
      {"DTSTART:20240501T200000Z", "2024-05-01T20:00:00Z", "2024-05-01T20:00:00Z", false, ""},
      {"DTSTART:20240501T200000ZZ", "2024-05-01T20:00:00Z", "2024-05-01T20:00:00Z", false, ""},
      {"DTSTART:20240501T200000", "2024-05-01T18:00:00Z", "2024-05-01T18:00:00Z", false, ""},
      {"DTSTART;TZID=Europe/London:20240501T200000", "2024-05-01T19:00:00Z", "2024-05-01T19:00:00Z", false, ""},
      {"DTSTART;TZID=\"Europe/Amsterdam\":20240501T200000", "2024-05-01T18:00:00Z", "2024-05-01T18:00:00Z", false, ""},
      {"DTSTART;TZID=America/New_York:20240110T200000\r\nDTEND:20240111T030000Z", "2024-01-11T01:00:00Z",
       "2024-01-11T03:00:00Z", false, ""},
      {"DTSTART;VALUE=DATE:20240501", "2024-05-01", "2024-05-02", true, ""},
      {"DTSTART;value=date:20240228\r\nDTEND;VALUE=DATE:20240302", "2024-02-28", "2024-03-02", true, ""},
      {"DTSTART:20240501", "2024-05-01", "2024-05-02", true, ""},
      {"DTSTART:20241231", "2024-12-31", "2025-01-01", true, ""},
      {"DTSTART;VALUE=DATE-TIME:20240501T200000Z", "2024-05-01T20:00:00Z", "2024-05-01T20:00:00Z", false, ""},
      {"DTSTART:20240501T200000Z\r\nDTEND:20240501T230000", "2024-05-01T20:00:00Z", "2024-05-01T21:00:00Z", false, ""},
      {"DTSTART:99991231", "", "", true, "Datum buiten bereik"},
      {"DTSTART:", "", "", false, "Datum/tijd ontbreekt"},
      {"DTSTART:20240501T200000Z\r\nDTEND:", "", "", false, "Datum/tijd ontbreekt"},
      {"DTSTART;TZID=Europe/London:20240501T200000Z", "", "", false, "UTC-tijd mag geen tweede tijdzone hebben"},
      {"DTSTART;TZID=Europe/Amsterdam:20240331T023000", "", "", false,
       "Agendatijd is dubbelzinnig of bestaat niet door zomer-/wintertijd"},
      {"DTSTART;TZID=Europe/Amsterdam:20241027T023000", "", "", false,
       "Agendatijd is dubbelzinnig of bestaat niet door zomer-/wintertijd"},
      {"DTSTART:20241027T023000", "", "", false, "Agendatijd is dubbelzinnig of bestaat niet door zomer-/wintertijd"},
      {"DTSTART;TZID=Europe/Amsterdam,Europe/London:20240501T200000", "", "", false,
       "Dubbele/ongeldige agendaparameter"},
      {"DTSTART;TZID=Europe/London;TZID=Europe/London:20240501T200000", "", "", false,
       "Dubbele/ongeldige agendaparameter"},
      {"DTSTART;TZID=:20240501T200000", "", "", false, "Dubbele/ongeldige agendaparameter"},
      {"DTSTART;VALUE=PERIOD:20240501T200000Z", "", "", false, "Onbekend agenda-datumformaat"},
      {"DTSTART;VALUE=DATE;TZID=Europe/London:20240501", "", "", false,
       "Heledagdatum met tijdzone wordt niet ondersteund"},
      {"DTSTART:20240230", "", "", true, "Ongeldige agendadatum"},
      {"DTSTART;VALUE=DATE:2024051", "", "", true, "Ongeldige agendadatum"},
      {"DTSTART:20240501T200000z", "", "", false, "Ongeldige agendatijd"},
      {"DTSTART:20240501T2000", "", "", false, "Ongeldige agendatijd"},
      {"DTSTART:20240501T200000.5Z", "", "", false, "Ongeldige agendatijd"},
      {"DTSTART:20240501T240000Z", "", "", false, "Ongeldige agendatijd"},
      {"DTSTART;VALUE=DATE-TIME:20240501", "", "", false, "Ongeldige agendatijd"},
      {"DTSTART:00000101T000000", "", "", false, "Ongeldige agendatijd"},  // year -1 in UTC
      {"DTSTART;TZID=W. Europe Standard Time:20240501T200000", "", "", false, "Onbekende agendatijdzone"},
      {"DTSTART;TZID=/mozilla.org/Europe/Amsterdam:20240501T200000", "", "", false, "Onbekende agendatijdzone"},
      {"DTSTART;TZID=europe/amsterdam:20240501T200000", "", "", false, "Onbekende agendatijdzone"},
      {"DTSTART;VALUE=DATE:20240501\r\nDTEND:20240501T200000Z", "", "", false,
       "Begin- en einddatum gebruiken verschillende formaten"},
      {"DTSTART:20240501T200000Z\r\nDTEND:20240502", "", "", false,
       "Begin- en einddatum gebruiken verschillende formaten"},
      {"DTSTART:20240501T200000Z\r\nDTEND:20240501T190000Z", "", "", false, "Eindtijd ligt voor begintijd"},
      {"DTSTART:20240501T200000Z\r\ndtstart:20240501T200000Z", "", "", false, "Dubbel agendaveld DTSTART"},
      {"SUMMARY:x", "", "", false, "Begintijd ontbreekt"},
  };
  for (const auto& c : cases) {
    // The UID comes first so that the case's own lines decide the outcome, and the last line break
    // is added here because the rows leave it out.
    const std::string text = one_event("UID:a\r\n" + std::string(c.lines) + "\r\n");
    const auto events = import_ics(text);
    EXPECT_EQ(message_of(events), c.message) << c.lines;
    // Refused rows are finished once their message matches, and front() below needs an event.
    if (!events.ok() || events->size() != 1) continue;
    EXPECT_EQ(events->front().start, c.start) << c.lines;
    EXPECT_EQ(events->front().end, c.end) << c.lines;
    EXPECT_EQ(events->front().all_day, c.all_day) << c.lines;
  }
}

// Each refusal of the whole text, in the order the import tests for them.
TEST(IcsImport, RefusesTheWholeText) {
  // The first line, "UID:a" with its line break, is 7 bytes; good.substr(7) below relies on that
  // to give the same event another UID.
  const std::string good = "UID:a\r\nDTSTART:20240501T200000Z\r\n";
  // Has its own UID, so that beside the good event the recurrence is refused and not a repeated
  // UID.
  const std::string recurring = "UID:r\r\nDTSTART:20240501T200000Z\r\nRRULE:FREQ=WEEKLY\r\n";
  const std::string recurrence_message =
      "Deze agenda bevat herhaling of duurregels die nog niet worden ondersteund; bestaande agenda behouden";
  // Rows with several faults pin the order. With good, b, good and a c without start, the third
  // event's repeated UID is met before the fourth's missing start; with good, c, good the missing
  // start comes first.
  const struct {
    // Owns its text, since many rows are built from temporaries that a view would outlive.
    std::string text;
    std::string_view message;
  } cases[] = {
      {"", "Kies een compleet ICS-agendabestand"},
      {"BEGIN:VCALENDAR", "Kies een compleet ICS-agendabestand"},
      {"BEGIN:VCALENDAR \r\nEND:VCALENDAR", "Kies een compleet ICS-agendabestand"},
      {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nX", "Kies een compleet ICS-agendabestand"},
      {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VCALENDAR", "ICS-agenda ongeldig"},
      {"BEGIN:VCALENDAR\r\nthis is no content line\r\nEND:VCALENDAR", "ICS-agenda ongeldig"},
      {"BEGIN:VCALENDAR\r\nSUMMARY:\xff\r\nEND:VCALENDAR", "ICS-agenda ongeldig"},
      {calendar("", {good}) + calendar("", {good}), "Gebruik één agenda per import"},
      {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nUID:x\r\nEND:VCALENDAR", "Gebruik één agenda per import"},
      {one_event(good, "X-WR-TIMEZONE:europe/amsterdam\r\n"), "Onbekende agenda-tijdzone"},
      {one_event(good, "X-WR-TIMEZONE:UTC\r\nx-wr-timezone:UTC\r\n"), "Dubbel agendaveld X-WR-TIMEZONE"},
      {calendar("", {good, recurring}), recurrence_message},
      {one_event(good + "EXDATE:20240508T200000Z\r\n"), recurrence_message},
      {one_event(good + "DURATION:PT1H\r\n"), recurrence_message},
      {one_event(good + "RDATE:20240508T200000Z\r\n"), recurrence_message},
      {one_event(good + "RECURRENCE-ID:20240508T200000Z\r\n"), recurrence_message},
      {one_event("DTSTART:20240501T200000Z\r\n"), "Afspraak zonder UID"},
      {one_event("UID:\r\nDTSTART:20240501T200000Z\r\n"), "Afspraak zonder UID"},
      {one_event("UID:a\r\nuid:b\r\nDTSTART:20240501T200000Z\r\n"), "Dubbel agendaveld UID"},
      {calendar("", {good, good}), "Dubbele afspraak-ID in agenda"},
      // The first event that fails decides, a repeated UID as any other rule.
      {calendar("", {good, "UID:b\r\n" + good.substr(7), good, "UID:c\r\n"}), "Dubbele afspraak-ID in agenda"},
      {calendar("", {good, "UID:c\r\n", good}), "Begintijd ontbreekt"},
      {calendar("", {"UID:\r\n", good, good}), "Afspraak zonder UID"},
      {calendar("", {"UID:x\r\nUID:y\r\n", good, good}), "Dubbel agendaveld UID"},
      {one_event(good + "SUMMARY:Repetitie\\, zaal 2\\nbus om 18:00\r\n"), "Agenda-afspraak ongeldig"},
      {one_event(good + "SUMMARY:   \r\n"), "Agenda-afspraak ongeldig"},
      {one_event(good + "LOCATION:a\\\r\n"), "Ongeldige tekstcodering in agenda"},
      {one_event(good + "DESCRIPTION:a\\tb\r\n"), "Ongeldige tekstcodering in agenda"},
      {one_event(good + "SUMMARY:a\r\nSummary:b\r\n"), "Dubbel agendaveld SUMMARY"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(import_ics(c.text)), c.message) << c.text;
}

// The recurrence test is exact: a lower-case rrule is an unknown property.
TEST(IcsImport, RecurrenceNamesAreMatchedExactly) {
  // UID and DTSTART are recognised in lower case too, as the duplicate tests show, but this name
  // is not. The line is kept as an ordinary source field under its name as written, third in the
  // event and so number 2.
  const auto e = only_event(one_event("UID:a\r\nDTSTART:20240501T200000Z\r\nrrule:FREQ=DAILY\r\n"));
  EXPECT_EQ(e.source_fields.count("rrule:2"), 1u);
}

TEST(IcsImport, FramingToleratesMarksBlanksAndCase) {
  const std::string body = "UID:a\r\nDTSTART:20240501T200000Z\r\n";
  // In turn: two byte order marks with blanks around the calendar; a lower-case frame with bare LF
  // and no final line break; empty lines between the parts. A blank after BEGIN:VCALENDAR on the
  // same line is still refused, see RefusesTheWholeText.
  const std::string cases[] = {
      "\xEF\xBB\xBF\xEF\xBB\xBF\r\n\r\n  " + one_event(body) + "\r\n\r\n\t",
      "begin:vcalendar\nBEGIN:VEVENT\n" + body + "END:VEVENT\nend:vcalendar",
      "BEGIN:VCALENDAR\n\nBEGIN:VEVENT\n" + body + "\nEND:VEVENT\n\nEND:VCALENDAR",
  };
  for (const auto& text : cases) EXPECT_EQ(only_event(text).uid, "a") << text;
}

TEST(IcsImport, FoldsAreUndoneBeforeReading) {
  // A fold is a line break plus one space or tab, and just those are removed. The one in SUMMARY
  // splits the two bytes of an é, so unfolding must work on bytes and come before the UTF-8 check.
  // The blank before the second fold belongs to the text and stays.
  const auto e =
      only_event(one_event("UI\r\n D:a\r\nDTSTART:2024050\r\n 1T200000Z\r\nSUMMARY:Caf\xc3\r\n \xa9 \r\n\t1\r\n"));
  EXPECT_EQ(e.title, "Caf\xc3\xa9 1");
  EXPECT_EQ(e.start, "2024-05-01T20:00:00Z");
}

TEST(IcsImport, SortsByStartThenId) {
  // Three events share one start so that the id must decide between them. UIDs a and A are
  // different events, not a repeat.
  const auto events = import_ics(calendar("", {
                                                  "UID:late\r\nDTSTART:20240502T090000Z\r\n",
                                                  "UID:b\r\nDTSTART:20240501T200000Z\r\n",
                                                  "UID:day\r\nDTSTART;VALUE=DATE:20240501\r\n",
                                                  "UID:a\r\nDTSTART:20240501T200000Z\r\n",
                                                  "UID:A\r\nDTSTART:20240501T200000Z\r\n",
                                              }));
  ASSERT_TRUE(events.ok()) << message_of(events);
  ASSERT_EQ(events->size(), 5u);
  EXPECT_EQ((*events)[0].uid, "day");  // a date sorts before the times of its day
  // Ids are derived from the UIDs, so their order need not follow the UIDs; the test checks that
  // they ascend rather than naming who comes first.
  std::vector<std::string> ids{(*events)[1].id, (*events)[2].id, (*events)[3].id};
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ((*events)[4].uid, "late");
}

// Orders whose cycles are long, short, or none: every event arrives at its
// place whole, with its own title and times.
TEST(IcsImport, SortingMovesEachEventWhole) {
  // Each row lists the days in text order and must be a permutation of 1 to 6. In turn: nothing
  // moves, three swaps, one cycle of six, three swaps of neighbours, and one swap with four events
  // in place.
  const std::vector<std::vector<int>> days_by_position{
      {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {2, 3, 4, 5, 6, 1}, {2, 1, 4, 3, 6, 5}, {1, 5, 3, 4, 2, 6}};
  for (const auto& days : days_by_position) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const int day : days) {
      // The day is pasted after "2024050", so it must be a single digit.
      const std::string n = std::to_string(day);
      text +=
          "BEGIN:VEVENT\r\nUID:u" + n + "\r\nDTSTART:2024050" + n + "T200000Z\r\nSUMMARY:t" + n + "\r\nEND:VEVENT\r\n";
    }
    const auto events = import_ics(text + "END:VCALENDAR\r\n");
    ASSERT_TRUE(events.ok()) << message_of(events);
    ASSERT_EQ(events->size(), days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
      // Day i + 1 belongs at position i once sorted, whatever the text order was.
      const std::string n = std::to_string(i + 1);
      EXPECT_EQ((*events)[i].uid, "u" + n);
      EXPECT_EQ((*events)[i].title, "t" + n);
      EXPECT_EQ((*events)[i].start, "2024-05-0" + n + "T20:00:00Z");
      EXPECT_EQ((*events)[i].source_fields.at("SUMMARY:2"), R"({"params":null,"value":"t)" + n + R"("})");
    }
  }
}

// Grows a calendar to exactly the given size with X-PAD lines before its END:VCALENDAR line, which
// must be the last 15 bytes of the text. Whole filler lines take 78 bytes each; one shorter line
// closes the gap.
std::string padded_to(std::string text, std::size_t bytes) {
  const std::string filler = "X-PAD:" + std::string(70, 'p') + "\r\n";
  const std::size_t tail = std::string_view("END:VCALENDAR\r\n").size();
  std::string body = text.substr(0, text.size() - tail);
  while (body.size() + tail + filler.size() <= bytes) body += filler;
  // The 8 is "X-PAD:" plus the line break, so a gap of 18 bytes gets 10 letters. The gap left by
  // the loop must be at least 8, or the unsigned subtraction wraps round.
  body += "X-PAD:" + std::string(bytes - body.size() - tail - 8, 'q') + "\r\n";
  return body + text.substr(text.size() - tail);
}

TEST(IcsImport, SizeAndEventLimits) {
  const std::string base = one_event("UID:a\r\nDTSTART:20240501T200000Z\r\n");
  const std::string at_limit = padded_to(base, max_ics_bytes);
  // Stops the test if the padding is off, because the checks on both sides of the limit would then
  // prove nothing.
  ASSERT_EQ(at_limit.size(), max_ics_bytes);
  EXPECT_TRUE(import_ics(at_limit).ok());
  // Blanks after the calendar are otherwise tolerated, so this shows that the size is taken from
  // the raw text.
  EXPECT_EQ(message_of(import_ics(at_limit + " ")), "Het agendabestand is groter dan 2 MiB.");
  // These bytes are not valid UTF-8 either; the size message shows that the size is tested first.
  EXPECT_EQ(message_of(import_ics(std::string(max_ics_bytes + 1, '\xff'))), "Het agendabestand is groter dan 2 MiB.");

  // The index as UID keeps the events distinct, so that no repeated UID is refused before the
  // count matters.
  const auto events_of = [](std::size_t count) {
    std::string text = "BEGIN:VCALENDAR\r\n";
    for (std::size_t i = 0; i < count; ++i)
      text += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "\r\nDTSTART:20240501T200000Z\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
  };
  const auto thousand = import_ics(events_of(1'000));
  ASSERT_TRUE(thousand.ok()) << message_of(thousand);
  EXPECT_EQ(thousand->size(), 1'000u);
  // The limit is tested before any event is read: one broken event more
  // still gives the limit's message.
  std::string over = events_of(1'001);
  // 15 is the length of the END:VCALENDAR line with its break, so the event without UID and start
  // lands just before it.
  over.insert(over.size() - 15, "BEGIN:VEVENT\r\nEND:VEVENT\r\n");
  EXPECT_EQ(message_of(import_ics(events_of(1'001))), "Te veel agenda-afspraken");
  EXPECT_EQ(message_of(import_ics(over)), "Te veel agenda-afspraken");
}

}  // namespace
}  // namespace core::agenda
