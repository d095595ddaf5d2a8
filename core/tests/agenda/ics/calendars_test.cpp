// Calendars as calendar programs write them, read by the import and, for
// the ones it takes, by Debian's python3-icalendar (icalendar_peer.py):
// both must agree on every event's summary, UTC start and end and all-day.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/agenda/ics/import_ics.hpp"
#include "core/tests/file_text.hpp"
#include "core/tests/helpers.hpp"
#include "test_paths/source_dir.hpp"

namespace core::agenda {
namespace {

using core::testing::file_text;
using core::testing::message_of;

std::string fixture_path(std::string_view name) {
  return std::string(DIVADI_SOURCE_DIR "/core/tests/agenda/ics/calendars/") + std::string(name);
}

struct PeerEvent {
  std::string summary, start, end, kind;
};

// The peer's events by UID.
std::map<std::string, PeerEvent> peer_events(const std::string& path) {
  const std::string command = "/usr/bin/python3 " DIVADI_SOURCE_DIR "/core/tests/agenda/ics/icalendar_peer.py " + path;
  FILE* peer = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, peer)) out.append(buffer, n);
  EXPECT_EQ(::pclose(peer), 0) << "python3-icalendar failed on " << path;
  std::map<std::string, PeerEvent> events;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() == 5) events[fields[0]] = {fields[1], fields[2], fields[3], fields[4]};
  }
  return events;
}

TEST(IcsCalendars, AgreeWithPythonIcalendar) {
  const struct {
    const char* file;
    std::size_t events;
  } cases[] = {{"band_zones.ics", 5}, {"all_day.ics", 3}, {"folds.ics", 1}};
  for (const auto& c : cases) {
    const std::string path = fixture_path(c.file);
    const auto events = import_ics(file_text(path));
    ASSERT_TRUE(events.ok()) << c.file << ": " << message_of(events);
    ASSERT_EQ(events->size(), c.events) << c.file;
    const auto peer = peer_events(path);
    ASSERT_EQ(peer.size(), c.events) << c.file;
    for (const auto& e : *events) {
      SCOPED_TRACE(std::string(c.file) + " " + e.uid);
      const auto found = peer.find(e.uid);
      ASSERT_NE(found, peer.end());
      EXPECT_EQ(e.title, found->second.summary);
      EXPECT_EQ(e.start, found->second.start);
      if (found->second.end != "-") {
        EXPECT_EQ(e.end, found->second.end);
      }
      EXPECT_EQ(e.all_day, found->second.kind == "day");
    }
  }
}

TEST(IcsCalendars, RefusedWithTheirMessage) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"recurring.ics",
       "Deze agenda bevat herhaling of duurregels die nog niet worden ondersteund; bestaande agenda behouden"},
      {"own_zone.ics", "Onbekende agendatijdzone"},
      {"garbage.ics", "Kies een compleet ICS-agendabestand"},
      {"broken_line.ics", "ICS-agenda ongeldig"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(import_ics(file_text(fixture_path(c.file)))), c.message) << c.file;

  // A real calendar grown past 2 MiB by a long description.
  std::string large = file_text(fixture_path("band_zones.ics"));
  large.insert(large.find("SUMMARY:Optreden"), "X-NOTES:" + std::string(max_ics_bytes, 'n') + "\r\n");
  EXPECT_EQ(message_of(import_ics(large)), "Het agendabestand is groter dan 2 MiB.");
}

}  // namespace
}  // namespace core::agenda
