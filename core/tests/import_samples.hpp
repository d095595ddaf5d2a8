#pragma once
// The imports at a band's scale, shared by the import benches and the tests
// that pin what those imports write: a BandHelper import request of 2,000
// songs, 300 set lists and 2,000 presets, and calendars as a calendar
// program exports them.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/actions/calendar_import.hpp"
#include "core/json/canonical.hpp"
#include "core/json/value.hpp"
#include "core/library/calendar_reader.hpp"
#include "core/library/feed_request.hpp"
#include "core/library/save.hpp"

namespace core::testing {

inline constexpr int sample_songs = 2000;
inline constexpr int sample_setlists = 300;
inline constexpr int sample_presets = 2000;

inline std::string sample_song_id(int i) {
  char id[40];
  std::snprintf(id, sizeof id, "6f9619ff-8b86-4011-b42d-%012d", i);
  return id;
}

inline json::Value sample_band_export() {
  json::Value preset_rows = json::Value::object();
  for (int i = 0; i < sample_presets; ++i)
    preset_rows["P" + std::to_string(i)] = {
        {"name", "Preset " + std::to_string(i)},
        {"midiPrograms", "D1|0|" + std::to_string(i % 128) + "|" + std::to_string((i * 7) % 128)},
        {"midiControllers", "D1|7|100"},
        {"projects", "Band"}};
  json::Value set_rows = json::Value::object();
  for (int i = 0; i < sample_setlists; ++i) {
    std::string walk;
    for (int j = 0; j < 12; ++j)
      walk += (j > 0 ? (j == 6 ? ",-," : ",") : "") + ("s" + std::to_string((i * 13 + j) % sample_songs));
    set_rows["L" + std::to_string(i)] = {
        {"name", "Set " + std::to_string(i)}, {"songs", walk}, {"songDuration", "240"}};
  }
  return {{"midi_device", {{"D1", {{"name", "Synth"}, {"channel", "1"}}}}},
          {"midi_preset", std::move(preset_rows)},
          {"set_list", std::move(set_rows)},
          {"layout", {{"Y", {{"name", "Tekst"}}}}}};
}

// The request as the front end sends it, in canonical text (about 560 KB).
inline const std::string& bandhelper_sample_request() {
  static const std::string text = [] {
    json::Value list = json::Value::array();
    for (int i = 0; i < sample_songs; ++i)
      list.push_back({{"id", sample_song_id(i)},
                      {"title", "Nummer " + std::to_string(i)},
                      {"artist", "De Band"},
                      {"source_id", "s" + std::to_string(i)},
                      {"source_fields", {{"midi_presets", "P" + std::to_string(i % sample_presets)}, {"key", "C"}}}});
    return json::canonical_text(json::Value{{"export", sample_band_export()},
                                            {"songs", std::move(list)},
                                            {"context", {{"project", "Band"}, {"user", "Bas"}}}});
  }();
  return text;
}

// Appointments as a calendar program exports them: zoned, with the usual
// bookkeeping properties, a description and an alarm; `lean` ones with their
// times, title and place only, so that 5,000 of them fit in one library.
// `version` goes into every title, so that each version changes them all.
inline std::string sample_calendar(int events, bool lean = false, int version = 0) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Band//Agenda 1.0//NL\r\n";
  for (int i = 0; i < events; ++i) {
    const std::string n = std::to_string(i);
    const std::string day = (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
    text += "BEGIN:VEVENT\r\nUID:optreden-" + n + "@band.example\r\n";
    text += "DTSTART;TZID=Europe/Amsterdam:202406" + day + "T200000\r\n";
    text += "DTEND;TZID=Europe/Amsterdam:202406" + day + "T233000\r\n";
    text +=
        "SUMMARY:Optreden " + n + " versie " + std::to_string(version) + "\r\nLOCATION:Zaal " + n + "\\, Amsterdam\r\n";
    if (!lean) {
      text +=
          "DTSTAMP:20240401T100000Z\r\nDESCRIPTION:Soundcheck om 17:00\\, daarna eten.\\nParkeren achter de zaal.\r\n";
      text += "STATUS:CONFIRMED\r\nSEQUENCE:1\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT2H\r\nEND:VALARM\r\n";
    }
    text += "END:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// One refresh of the linked feed with `text` as the fetched calendar, saved
// into `library` as the feed refresh saves it.
inline Result<std::size_t> import_feed_text(library::LibraryState& library, const std::string& text,
                                            const library::CalendarReader& reader) {
  CORE_TRY(auto request, agenda::feed_request(library.document));
  const auto body = agenda::feed_import_body(std::move(request), text, "2024-05-01T10:00:00Z");
  return library::update_library(library, [&](library::Data& copy) {
    return actions::import_calendar(copy, body, reader, 1'714'557'600'000);
  });
}

}  // namespace core::testing
