#pragma once
// OSC messages that a preset sends with its MIDI steps, and their arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::presets {

// One OSC argument: a 32-bit integer, a 32-bit float or a text.
struct OscValue {
  std::variant<std::int32_t, float, std::string> value;

  bool operator==(const OscValue&) const = default;
};

struct Osc {
  std::string device;   // the OSC output route that receives the message
  std::string address;  // the OSC address pattern
  std::optional<OscValue> value;
  std::vector<OscValue> extra;  // further arguments, only with a first one

  bool operator==(const Osc&) const = default;
};

// {"type": "integer" | "float" | "string", "value": content} or the array of
// exactly the tag and the content. In the object form the tag may also be an
// object whose only member is the tag name with null. A float content is any
// JSON number, rounded to the nearest single-precision value; beyond that
// range it becomes an infinity of its sign.
[[nodiscard]] json::Read<OscValue> osc_value_from_value(const json::Value& value,
                                                        const json::Annotations* notes = nullptr);
[[nodiscard]] json::Read<std::vector<OscValue>> osc_value_list_from_value(const json::Value& value,
                                                                          const json::Annotations* notes = nullptr);

// `device` and `address` required, `value` null or missing for none, `extra`
// missing for none; unknown members refused. The array form needs the first
// three values; `extra` may be left off.
[[nodiscard]] json::Read<Osc> osc_from_value(const json::Value& value, const json::Annotations* notes = nullptr);
[[nodiscard]] json::Read<std::vector<Osc>> osc_list_from_value(const json::Value& value,
                                                               const json::Annotations* notes = nullptr);

// A float that is not finite is written as null.
[[nodiscard]] json::Value osc_value_to_value(const OscValue& value);
// `value` as null when there is none; `extra` left out when empty.
[[nodiscard]] json::Value osc_to_value(const Osc& osc);

}  // namespace core::presets
