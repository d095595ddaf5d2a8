#pragma once
// The dynamic JSON value of the whole program.
//
// Objects keep their members in ascending byte order of their keys
// (std::map over std::string compares bytes as unsigned char), which is the
// order in which they are written. Numbers are one of three kinds: an
// unsigned integer, a negative integer, or a 64-bit float; a non-negative
// value held as a signed integer counts as the unsigned kind.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace core::json {

using Value = nlohmann::json;
using Object = Value::object_t;
using Array = Value::array_t;

enum class NumberKind { none, unsigned_integer, negative_integer, floating };

[[nodiscard]] inline NumberKind number_kind(const Value& v) {
  switch (v.type()) {
    case Value::value_t::number_unsigned: return NumberKind::unsigned_integer;
    case Value::value_t::number_integer:
      return v.get_ref<const Value::number_integer_t&>() < 0 ? NumberKind::negative_integer
                                                             : NumberKind::unsigned_integer;
    case Value::value_t::number_float: return NumberKind::floating;
    default: return NumberKind::none;
  }
}

// The member `key` of an object when it holds a text; nullptr when `value`
// is no object, lacks the member or holds something else there.
[[nodiscard]] inline const std::string* text_member(const Value& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  return it == value.end() ? nullptr : it->get_ptr<const std::string*>();
}

// A text, or null when there is none.
[[nodiscard]] inline Value text_or_null(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value();
}

}  // namespace core::json
