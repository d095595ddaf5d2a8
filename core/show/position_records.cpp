#include "core/show/position_records.hpp"

#include <array>
#include <string_view>

#include "core/json/object_text.hpp"

namespace core::show {
namespace {

enum Member : std::size_t { current, set, index };
constexpr std::array<std::string_view, 3> position_names{"current", "set", "index"};
// The array form must hold every value, even though each may be null.
constexpr json::RecordShape position_shape{"ShowPosition", position_names, json::Unknown::refuse,
                                           position_names.size()};

}  // namespace

json::Read<ShowPosition> show_position_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, position_shape, notes));
  ShowPosition position;
  CORE_TRY(position.current, r.optional_text(current));
  CORE_TRY(position.set, r.optional_text(set));
  CORE_TRY(position.index, r.optional_unsigned(index));
  return position;
}

void append_show_position_text(std::string& out, const ShowPosition& position) {
  json::ObjectText o(out);
  o.text_or_null("current", position.current);
  o.text_or_null("set", position.set);
  if (position.index)
    o.number("index", *position.index);
  else
    o.member("index") += "null";
  o.close();
}

void append_stamped_position_text(std::string& out, const StampedPosition& stamped) {
  json::ObjectText o(out);
  o.text("session", stamped.session);
  o.number("sequence", stamped.sequence);
  append_show_position_text(o.member("position"), stamped.position);
  o.close();
}

json::Value show_position_to_value(const ShowPosition& position) {
  return {{"current", json::text_or_null(position.current)},
          {"index", position.index ? json::Value(*position.index) : json::Value(nullptr)},
          {"set", json::text_or_null(position.set)}};
}

json::Value stamped_position_to_value(const StampedPosition& stamped) {
  return {{"position", show_position_to_value(stamped.position)},
          {"sequence", stamped.sequence},
          {"session", stamped.session}};
}

}  // namespace core::show
