/*
 * Maps a song to and from its stored JSON through one constant table, which both readers and both
 * writers share. Reading goes through read_record, from a borrowed value or from one that is given
 * up; writing either builds a value or appends text to a string. The order of the table's rows is
 * the member order of the array form, so moving a row changes what a stored array means.
 */
#include "core/records/song.hpp"

#include "core/json/record_table.hpp"

namespace core::records {
namespace {

using json::Missing;

json::Read<std::vector<std::string>> preset_ids(const json::Value& value, const json::Annotations* notes) {
  return json::texts_from_value(value, notes, "`presets`");
}

// Every member but `id` and `title` may be missing.
template <class T>
constexpr auto optional_member(std::string_view name, T Song::*field) {
  // A missing member leaves the field as Song initialises it: without `active` the song is active,
  // without `bpm` it has no tempo.
  return json::member(name, field, Missing::keep_default);
}

// The 2 covers `id` and `title`, the least an array must hold; the fourteen members after them may
// be left off. A member inserted between others would shift the positions of those behind it.
constexpr auto table = json::record_table<Song>(
    "Song", json::Unknown::refuse, 2, json::member("id", &Song::id), json::member("title", &Song::title),
    optional_member("artist", &Song::artist), optional_member("active", &Song::active),
    json::nested("presets", &Song::presets, preset_ids, &json::value_of<std::vector<std::string>>,
                 Missing::keep_default)
        .text_by(&json::append_list_text<json::append_string, std::string>),
    optional_member("lyrics", &Song::lyrics), optional_member("chords", &Song::chords),
    optional_member("notes", &Song::notes), optional_member("key", &Song::key), optional_member("bpm", &Song::bpm),
    optional_member("duration_seconds", &Song::duration_seconds),
    optional_member("time_signature", &Song::time_signature),
    optional_member("auto_scroll_pre_roll_seconds", &Song::auto_scroll_pre_roll_seconds),
    optional_member("auto_scroll_duration_seconds", &Song::auto_scroll_duration_seconds),
    optional_member("source_id", &Song::source_id),
    json::nested("source_fields", &Song::source_fields, source_fields_from_value, source_fields_to_value,
                 Missing::keep_default)
        .text_by(append_source_fields_text));

}  // namespace

json::Read<Song> song_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(table, value, notes);
}

json::Read<Song> take_song(json::Value&& value, const json::Annotations* notes) {
  return json::read_record(table, std::move(value), notes);
}

json::Value song_to_value(const Song& s) { return json::record_to_value(table, s); }

// The table is a template argument here, so it has to stay a constant expression.
void append_song_text(std::string& out, const Song& s) { json::append_canonical_record_text<table>(out, s); }

}  // namespace core::records
