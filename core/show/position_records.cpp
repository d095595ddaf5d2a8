/*
 * Describes each position record once as a table, from which its reading, its text and its JSON
 * value are all made. A change to a table therefore reaches all three forms, and the order of its
 * members is that of the array form and the text. The stamped table nests the plain record through
 * functions defined further down.
 */
#include "core/show/position_records.hpp"

#include "core/json/record_table.hpp"

namespace core::show {
namespace {

// The array form must hold every value, even though each may be null.
constexpr auto position_table = json::record_table<ShowPosition>(
    "ShowPosition", json::Unknown::refuse, 3, json::member("current", &ShowPosition::current),
    json::member("set", &ShowPosition::set), json::member("index", &ShowPosition::index));

// text_by writes the nested position with its own text function, which keeps the order current,
// set, index; the JSON value sorts its members as current, index, set.
constexpr auto stamped_table = json::record_table<StampedPosition>(
    "StampedPosition", json::Unknown::refuse, 3, json::member("session", &StampedPosition::session),
    json::member("sequence", &StampedPosition::sequence),
    json::nested("position", &StampedPosition::position, show_position_from_value, show_position_to_value)
        .text_by(append_show_position_text));

}  // namespace

json::Read<ShowPosition> show_position_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(position_table, value, notes);
}

json::Read<StampedPosition> stamped_position_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(stamped_table, value, notes);
}

void append_show_position_text(std::string& out, const ShowPosition& position) {
  json::append_record_text(position_table, out, position);
}

void append_stamped_position_text(std::string& out, const StampedPosition& stamped) {
  json::append_record_text(stamped_table, out, stamped);
}

json::Value show_position_to_value(const ShowPosition& position) {
  return json::record_to_value(position_table, position);
}

json::Value stamped_position_to_value(const StampedPosition& stamped) {
  return json::record_to_value(stamped_table, stamped);
}

}  // namespace core::show
