#include "core/records/song.hpp"

#include <array>
#include <string_view>

namespace core::records {
namespace {

enum Member : std::size_t {
  id, title, artist, active, presets, lyrics, chords, notes, key, bpm, duration_seconds, time_signature,
  auto_scroll_pre_roll_seconds, auto_scroll_duration_seconds, source_id, source_fields,
};

constexpr std::array<std::string_view, 16> names = {
    "id", "title", "artist", "active", "presets", "lyrics", "chords", "notes", "key", "bpm", "duration_seconds",
    "time_signature", "auto_scroll_pre_roll_seconds", "auto_scroll_duration_seconds", "source_id", "source_fields",
};

constexpr json::RecordShape shape{"Song", names, json::Unknown::refuse, 2};

constexpr std::uint64_t u16_most = UINT16_MAX;

json::Read<std::optional<std::uint16_t>> optional_u16(const json::RecordReader& r, std::size_t index) {
  CORE_TRY(auto n, r.optional_unsigned(index, u16_most));
  if (!n) return std::optional<std::uint16_t>();
  return std::optional<std::uint16_t>(static_cast<std::uint16_t>(*n));
}

json::Read<std::vector<std::string>> preset_ids(const json::RecordReader& r) {
  const json::Value* v = r.member(presets);
  if (v == nullptr) return std::vector<std::string>();
  return json::texts_from_value(*v, r.notes(), "`presets`");
}

json::Value optional_number(const std::optional<std::uint16_t>& n) {
  if (!n) return nullptr;
  return *n;
}

}  // namespace

json::Read<Song> song_from_value(const json::Value& value, const json::Annotations* notes_in) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes_in));
  Song s;
  CORE_TRY(s.id, r.text(id));
  CORE_TRY(s.title, r.text(title));
  CORE_TRY(s.artist, r.text(artist, ""));
  CORE_TRY(s.active, r.flag(active, true));
  CORE_TRY(s.presets, preset_ids(r));
  CORE_TRY(s.lyrics, r.text(lyrics, ""));
  CORE_TRY(s.chords, r.text(chords, ""));
  CORE_TRY(s.notes, r.text(notes, ""));
  CORE_TRY(s.key, r.text(key, ""));
  CORE_TRY(s.bpm, optional_u16(r, bpm));
  CORE_TRY(s.duration_seconds, optional_u16(r, duration_seconds));
  CORE_TRY(s.time_signature, r.text(time_signature, ""));
  CORE_TRY(const auto pre_roll, r.unsigned_number(auto_scroll_pre_roll_seconds, u16_most, 0));
  s.auto_scroll_pre_roll_seconds = static_cast<std::uint16_t>(pre_roll);
  CORE_TRY(s.auto_scroll_duration_seconds, optional_u16(r, auto_scroll_duration_seconds));
  CORE_TRY(s.source_id, r.optional_text(source_id));
  CORE_TRY(s.source_fields, source_fields_member(r, source_fields));
  return s;
}

json::Value song_to_value(const Song& s) {
  json::Value out = json::Value::object();
  out["id"] = s.id;
  out["title"] = s.title;
  out["artist"] = s.artist;
  out["active"] = s.active;
  out["presets"] = s.presets;
  out["lyrics"] = s.lyrics;
  out["chords"] = s.chords;
  out["notes"] = s.notes;
  out["key"] = s.key;
  out["bpm"] = optional_number(s.bpm);
  out["duration_seconds"] = optional_number(s.duration_seconds);
  out["time_signature"] = s.time_signature;
  out["auto_scroll_pre_roll_seconds"] = s.auto_scroll_pre_roll_seconds;
  out["auto_scroll_duration_seconds"] = optional_number(s.auto_scroll_duration_seconds);
  out["source_id"] = source_id_to_value(s.source_id);
  out["source_fields"] = source_fields_to_value(s.source_fields);
  return out;
}

}  // namespace core::records
