/*
 * Maps a set list with its breaks and timing to and from JSON by three constant tables; the set
 * list's table names the readers and writers of the other two and so stands last. Members that
 * hold lists or records carry a reader, a value writer and a text writer. The text writer works
 * without building a value, so a change to one writer must be matched in the other. The
 * annotations travel down from the set list to its timing and to each break.
 */
#include "core/records/setlist.hpp"

#include "core/json/record_table.hpp"

namespace core::records {
namespace {

using json::Missing;

// A `custom` reader gets the record reader and the member's index instead of the bare value, which
// lets its error be tied to that member. Nothing here compares the positions with the songs or
// with each other.
json::Read<std::vector<std::uint64_t>> positions(const json::RecordReader& r, std::size_t index) {
  return json::list_member<std::uint64_t>(r, index, [&](const json::Value& item) -> json::Read<std::uint64_t> {
    if (json::number_kind(item) != json::NumberKind::unsigned_integer)
      return unexpected(r.type_error(index, "an array of unsigned integers"));
    // A whole number can be held as signed or unsigned, and `get_ref` has to ask for the type it
    // is held as. A 3 held as signed is therefore read as signed and then cast, which keeps its
    // value because the test above lets only unsigned integers through.
    return item.is_number_unsigned() ? item.get_ref<const std::uint64_t&>()
                                     : static_cast<std::uint64_t>(item.get_ref<const std::int64_t&>());
  });
}

// The 4 is the fewest values the array form may have: [2, "pause", "Break", 900] is a break before
// the third song, with `exclude_duration` false and no source id.
constexpr auto break_table = json::record_table<SetBreak>(
    "SetBreak", json::Unknown::refuse, 4, json::member("before_index", &SetBreak::before_index),
    json::member("kind", &SetBreak::kind), json::member("name", &SetBreak::name),
    json::member("duration_seconds", &SetBreak::duration_seconds),
    json::member("exclude_duration", &SetBreak::exclude_duration, Missing::keep_default),
    json::member("source_id", &SetBreak::source_id),
    json::nested("source_fields", &SetBreak::source_fields, source_fields_from_value, source_fields_to_value,
                 Missing::keep_default)
        .text_by(append_source_fields_text));

json::Value set_break_to_value(const SetBreak& b) { return json::record_to_value(break_table, b); }

// The table is a template argument here, so it must stay a constant at namespace scope.
void append_set_break_text(std::string& out, const SetBreak& b) {
  json::append_canonical_record_text<break_table>(out, b);
}

void append_positions(std::string& out, const std::vector<std::uint64_t>& positions) {
  json::append_array(out, positions, [](std::string& o, std::uint64_t n) { json::append_unsigned(o, n); });
}

// Passing `r.notes()` on carries the refusal of members given twice into each break.
json::Read<std::vector<SetBreak>> set_breaks(const json::RecordReader& r, std::size_t index) {
  return json::list_member<SetBreak>(
      r, index, [&](const json::Value& item) { return json::read_record(break_table, item, r.notes()); });
}

// The 0 lets the array form end anywhere, even before its first value; durations that are missing
// stay 0.
constexpr auto timing_table = json::record_table<Timing>(
    "Timing", json::Unknown::refuse, 0, json::member("between_songs", &Timing::between_songs, Missing::keep_default),
    json::member("between_linked", &Timing::between_linked, Missing::keep_default),
    json::member("default_song", &Timing::default_song, Missing::keep_default),
    json::custom("linked", &Timing::linked, positions, &json::value_of<std::vector<std::uint64_t>>)
        .text_by(append_positions),
    json::custom("completed", &Timing::completed, positions, &json::value_of<std::vector<std::uint64_t>>)
        .text_by(append_positions));

json::Read<Timing> timing_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(timing_table, value, notes);
}

json::Value timing_to_value(const Timing& t) { return json::record_to_value(timing_table, t); }

void append_timing_text(std::string& out, const Timing& t) { json::append_canonical_record_text<timing_table>(out, t); }

json::Read<std::vector<std::string>> song_ids(const json::Value& value, const json::Annotations* notes) {
  return json::texts_from_value(value, notes, "`songs`");
}

// The 3 makes id, name and songs the shortest array: ["s1", "Show", ["a", "a"]] gives a set list
// with the same song twice, no breaks and all timing durations 0.
constexpr auto set_table = json::record_table<Setlist>(
    "Setlist", json::Unknown::refuse, 3, json::member("id", &Setlist::id), json::member("name", &Setlist::name),
    json::nested("songs", &Setlist::songs, song_ids, &json::value_of<std::vector<std::string>>)
        .text_by(&json::append_list_text<json::append_string, std::string>),
    json::custom("breaks", &Setlist::breaks, set_breaks, &json::list_to_value<set_break_to_value, SetBreak>)
        .text_by(&json::append_list_text<append_set_break_text, SetBreak>),
    json::nested("timing", &Setlist::timing, timing_from_value, timing_to_value, Missing::keep_default)
        .text_by(append_timing_text),
    json::member("source_id", &Setlist::source_id),
    json::nested("source_fields", &Setlist::source_fields, source_fields_from_value, source_fields_to_value,
                 Missing::keep_default)
        .text_by(append_source_fields_text));

}  // namespace

json::Read<Setlist> setlist_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(set_table, value, notes);
}

json::Value setlist_to_value(const Setlist& s) { return json::record_to_value(set_table, s); }

void append_setlist_text(std::string& out, const Setlist& s) { json::append_canonical_record_text<set_table>(out, s); }

}  // namespace core::records
