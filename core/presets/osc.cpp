/*
 * Reads and writes OSC arguments and messages as JSON. For an argument, the tag in the first
 * member decides how the second is read. A whole message goes through osc_table, which lists the
 * members once for both directions and calls the argument functions for value and extra. Reading
 * does not judge whether a message may be sent: a float that became infinite reads fine here and
 * is refused by validate_osc.
 */
#include "core/presets/osc.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/json/record_table.hpp"

namespace core::presets {
namespace {

enum class Tag { integer, floating, text };

// tag_of and content_of address these by position, 0 for the tag and 1 for the content, so the
// order must stay.
constexpr std::array<std::string_view, 2> value_names{"type", "value"};
constexpr json::RecordShape value_shape{"OscValue", value_names, json::Unknown::refuse, 2};

// Rounds to the nearest single-precision value. From 2^128 - 2^103 up that is
// an infinity, which the language leaves undefined for a plain conversion.
float to_single(double d) {
  // Halfway between the largest finite float, 2^128 - 2^104, and 2^128; a tie here rounds up. So
  // 1e39 becomes an infinity, while 3.4028235e38 is below the limit and converts normally.
  constexpr double overflow = 0x1p128 - 0x1p103;
  constexpr float infinity = std::numeric_limits<float>::infinity();
  if (std::fabs(d) >= overflow) return d > 0 ? infinity : -infinity;
  return static_cast<float>(d);
}

json::Read<Tag> tag_of(const json::RecordReader& r, bool array_form) {
  CORE_TRY(const json::Value* tag, r.required(0));
  std::string_view name;
  if (tag->is_string()) {
    name = tag->get_ref<const std::string&>();
  } else if (!array_form && tag->is_object() && tag->size() == 1 && tag->begin()->is_null()) {
    name = tag->get_ref<const json::Object&>().begin()->first;
  } else {
    return unexpected(r.type_error(0, "a variant name"));
  }
  if (name == "integer") return Tag::integer;
  if (name == "float") return Tag::floating;
  if (name == "string") return Tag::text;
  return unexpected(r.error(0, "unknown variant `" + std::string(name) + "`, expected `integer`, `float` or `string`"));
}

json::Read<OscValue> content_of(const json::RecordReader& r, Tag tag) {
  switch (tag) {
    case Tag::integer: {
      CORE_TRY(const auto n, r.signed_number(1));
      // Compared before the cast narrows the number: 2147483648 is refused instead of turning into
      // another value.
      if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return unexpected(r.error(1, "invalid value: integer " + std::to_string(n) + ", expected i32"));
      return OscValue{static_cast<std::int32_t>(n)};
    }
    case Tag::floating: {
      CORE_TRY(const auto d, r.float_number(1));
      return OscValue{to_single(d)};
    }
    case Tag::text: {
      CORE_TRY(auto text, r.text(1));
      return OscValue{std::move(text)};
    }
  }
  // Each of the three tags returns above; this covers a tag value outside them, so that no path
  // ends without a result.
  return unexpected(r.error(1, "invalid variant"));
}

// The order of the rows is also the order of the values in the array form, so a new member belongs
// at the end.
constexpr auto osc_table = json::record_table<Osc>(
    "Osc", json::Unknown::refuse, 3, json::member("device", &Osc::device), json::member("address", &Osc::address),
    json::nested("value", &Osc::value, osc_value_from_value, osc_value_to_value),
    json::nested("extra", &Osc::extra, osc_value_list_from_value, &json::list_to_value<osc_value_to_value, OscValue>,
                 json::Missing::keep_default, json::Written::unless_default));

}  // namespace

json::Read<OscValue> osc_value_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, value_shape, notes));
  CORE_TRY(const auto tag, tag_of(r, value.is_array()));
  return content_of(r, tag);
}

json::Read<std::vector<OscValue>> osc_value_list_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<OscValue>(value, notes, osc_value_from_value, "OscValue");
}

json::Read<Osc> osc_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(osc_table, value, notes);
}

json::Read<std::vector<Osc>> osc_list_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Osc>(value, notes, osc_from_value, "Osc");
}

json::Value osc_value_to_value(const OscValue& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value.value)) return {{"type", "integer"}, {"value", *n}};
  // Widening to double is exact, so a float read from 0.1 is written as about 0.10000000149 and
  // rounds back to the same float. JSON has no infinity, hence the null.
  if (const auto* f = std::get_if<float>(&value.value))
    return {{"type", "float"}, {"value", std::isfinite(*f) ? json::Value(static_cast<double>(*f)) : json::Value()}};
  return {{"type", "string"}, {"value", *std::get_if<std::string>(&value.value)}};
}

json::Value osc_to_value(const Osc& osc) { return json::record_to_value(osc_table, osc); }

}  // namespace core::presets
