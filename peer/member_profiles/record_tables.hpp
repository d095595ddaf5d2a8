/*
 * Describes how records map to JSON in three directions: reading a value, building a value and
 * appending text. The tables nest, disk holding entries and an entry holding its confirmed profile
 * and patches, and the small functions between them adapt one table for use as a nested member of
 * the next. That fixes the order here: a table and its adapters must stand before the table that
 * names them.
 */
#pragma once
// The members of the journal's records, declared once: the reader
// (reader.hpp), the writer (records.hpp) and the frames follow these
// tables, so a member added here is read and written alike.

#include <string>
#include <vector>

#include "core/json/any_value.hpp"
#include "core/json/record_table.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles::tables {

namespace json = core::json;

// The number after the refusal rule equals the count of members listed: 2 here, 7 for a patch, 5
// for an entry, 2 for the disk record; adding a member changes both. The order listed is the order
// written, so moving a member changes the text.
inline constexpr auto confirmed =
    json::record_table<Confirmed>("Confirmed", json::Unknown::refuse, 2, json::member("revision", &Confirmed::revision),
                                  json::nested("data", &Confirmed::data, json::any_value, &json::value_of<json::Value>)
                                      .text_by(json::append_canonical));

inline json::Read<Confirmed> read_confirmed(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(confirmed, value, notes);
}
inline json::Value confirmed_value(const Confirmed& c) { return json::record_to_value(confirmed, c); }
inline void append_confirmed(std::string& out, const Confirmed& c) { json::append_record_text(confirmed, out, c); }

inline constexpr auto patch = json::record_table<Patch>(
    "Patch", json::Unknown::refuse, 7, json::member("id", &Patch::id), json::member("at", &Patch::at),
    json::member("base_revision", &Patch::base_revision), json::member("section", &Patch::section),
    json::member("path", &Patch::path),
    json::nested("value", &Patch::value, json::any_value, &json::value_of<json::Value>).text_by(json::append_canonical),
    json::member("remove", &Patch::remove));

inline json::Read<Patch> read_patch(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(patch, value, notes);
}
inline json::Read<std::vector<Patch>> read_patches(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Patch>(value, notes, read_patch, "patches");
}
inline json::Value patch_value(const Patch& p) { return json::record_to_value(patch, p); }
inline void append_patch(std::string& out, const Patch& p) { json::append_record_text(patch, out, p); }

// The text name "namespace" is a C++ keyword, hence the differently named field. Confirmed and
// patches each bring a reader, a value builder and a text writer, which must agree on one form.
inline constexpr auto entry = json::record_table<Entry>(
    "Entry", json::Unknown::refuse, 5, json::member("protocol", &Entry::protocol),
    json::member("namespace", &Entry::namespace_name), json::member("member", &Entry::member),
    json::nested("confirmed", &Entry::confirmed, read_confirmed, confirmed_value).text_by(append_confirmed),
    json::nested("patches", &Entry::patches, read_patches, &json::list_to_value<patch_value, Patch>)
        .text_by(&json::append_list_text<append_patch, Patch>));

inline json::Value entry_value(const Entry& e) { return json::record_to_value(entry, e); }

// read_entries and write_entry come from reader.hpp and records.hpp, whose source files use these
// tables in turn; the declarations there are enough for the table to name them.
inline constexpr auto disk = json::record_table<Disk>(
    "Disk", json::Unknown::refuse, 2, json::member("version", &Disk::version),
    json::nested("entries", &Disk::entries, read_entries, &json::list_to_value<entry_value, Entry>)
        .text_by(&json::append_list_text<write_entry, Entry>));

}  // namespace peer::member_profiles::tables
