// Calendars as calendar programs write them, read by the import and, for
// the ones it takes, by two other readers: they must agree on every event.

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

struct Peer {
  const char* name;
  std::string command;
};

// Debian's python3-icalendar and libical, the library most calendar
// programs read with; each prints a line per event (see its opening comment).
const Peer peers[] = {
    {"python3-icalendar", "/usr/bin/python3 " DIVADI_SOURCE_DIR "/core/tests/agenda/ics/icalendar_peer.py "},
    {"libical", DIVADI_LIBICAL_PEER " "},
};

// The peer's events by UID.
std::map<std::string, PeerEvent> peer_events(const Peer& peer, const std::string& path) {
  FILE* out = ::popen((peer.command + path).c_str(), "r");
  std::string text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  EXPECT_EQ(::pclose(out), 0) << peer.name << " failed on " << path;
  std::map<std::string, PeerEvent> events;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() == 5) events[fields[0]] = {fields[1], fields[2], fields[3], fields[4]};
  }
  return events;
}

// Where a peer reads a calendar otherwise than we do, on purpose.
struct Difference {
  const char* file;
  const char* peer;
  const char* reason;
};

// python3-icalendar decodes the text before it unfolds it, so a character
// that a fold cut in two (folds are counted in octets) turns into two
// replacement characters; libical and the import join the octets first.
const Difference summary_differences[] = {
    {"split_character.ics", "python3-icalendar", "decodes before unfolding"},
};

bool summary_differs_on_purpose(std::string_view file, std::string_view peer) {
  for (const auto& d : summary_differences) {
    if (file == d.file && peer == d.peer) return true;
  }
  return false;
}

void expect_peer_agrees(const Peer& peer, const std::string& file, const std::string& path,
                        const std::vector<Event>& events) {
  const auto theirs = peer_events(peer, path);
  ASSERT_EQ(theirs.size(), events.size()) << file << " in " << peer.name;
  for (const auto& e : events) {
    SCOPED_TRACE(file + " " + e.uid + " in " + peer.name);
    const auto found = theirs.find(e.uid);
    ASSERT_NE(found, theirs.end());
    if (!summary_differs_on_purpose(file, peer.name)) {
      EXPECT_EQ(e.title, found->second.summary);
    }
    EXPECT_EQ(e.start, found->second.start);
    if (found->second.end != "-") {
      EXPECT_EQ(e.end, found->second.end);
    }
    EXPECT_EQ(e.all_day, found->second.kind == "day");
  }
}

// Calendars as calendar programs write them (zones with their rules, the
// changes of summer time, all-day and multi-day events, floating times,
// folds, escapes, line ends), this folder's and the fuzz corpus's: every
// event's summary, UTC start and end and all-day flag agree with both peers.
TEST(IcsCalendars, AgreeWithPythonIcalendarAndLibical) {
  const struct {
    const char* folder;
    const char* file;
    std::size_t events;
  } cases[] = {
      {"core/tests/agenda/ics/calendars", "band_zones.ics", 5},
      {"core/tests/agenda/ics/calendars", "all_day.ics", 3},
      {"core/tests/agenda/ics/calendars", "folds.ics", 1},
      {"core/tests/agenda/ics/calendars", "summer_time.ics", 10},
      {"core/tests/agenda/ics/calendars", "floating_zones.ics", 5},
      {"core/tests/agenda/ics/calendars", "multi_day.ics", 7},
      {"core/tests/agenda/ics/calendars", "escapes.ics", 3},
      {"core/tests/agenda/ics/calendars", "lf_lines.ics", 1},
      {"core/tests/agenda/ics/calendars", "split_character.ics", 1},
      {"fuzz/corpus/ics_import", "band_zones.ics", 5},
      {"fuzz/corpus/ics_import", "all_day.ics", 3},
      {"fuzz/corpus/ics_import", "folds.ics", 1},
  };
  for (const auto& c : cases) {
    const std::string path = std::string(DIVADI_SOURCE_DIR "/") + c.folder + "/" + c.file;
    const auto events = import_ics(file_text(path));
    ASSERT_TRUE(events.ok()) << path << ": " << message_of(events);
    ASSERT_EQ(events->size(), c.events) << path;
    for (const auto& peer : peers) expect_peer_agrees(peer, c.file, path, *events);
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
      // Both other readers take a time in the hour that the clocks skip or
      // go through twice, each choosing an instant of its own (for the
      // skipped hour they differ from each other by an hour); a band's
      // agenda must not guess.
      {"summer_time_gaps.ics", "Agendatijd is dubbelzinnig of bestaat niet door zomer-/wintertijd"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(import_ics(file_text(fixture_path(c.file)))), c.message) << c.file;

  // A real calendar grown past 2 MiB by a long description.
  std::string large = file_text(fixture_path("band_zones.ics"));
  large.insert(large.find("SUMMARY:Optreden"), "X-NOTES:" + std::string(max_ics_bytes, 'n') + "\r\n");
  EXPECT_EQ(message_of(import_ics(large)), "Het agendabestand is groter dan 2 MiB.");
}

}  // namespace
}  // namespace core::agenda
