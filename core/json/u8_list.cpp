/*
 * Turns a JSON array into a list of bytes and back. The read takes each element through kind, sign
 * and range checks before narrowing it, and a failure gives no partial list.
 */
#include "core/json/u8_list.hpp"

#include <string>

namespace core::json {

Read<std::vector<std::uint8_t>> u8_list_from_value(const Value& value, const Annotations* notes) {
  if (!value.is_array())
    return unexpected(value_error(value, notes, "invalid type: expected a list of integers 0 to 255"));
  std::vector<std::uint8_t> out;
  out.reserve(value.size());
  for (const auto& item : value.get_ref<const Array&>()) {
    // Each accepted element adds one byte, so the size so far is this element's index: `[7, 300]`
    // fails at element 1.
    const auto at = std::to_string(out.size());
    if (number_kind(item) == NumberKind::negative_integer)
      return unexpected(value_error(value, notes, "invalid value: negative integer in element " + at));
    if (number_kind(item) != NumberKind::unsigned_integer)
      return unexpected(value_error(value, notes, "invalid type: expected an integer 0 to 255 in element " + at));
    // A non-negative number may be held signed; negatives have returned by now, so the cast cannot
    // wrap.
    const auto n = item.is_number_unsigned() ? item.get_ref<const std::uint64_t&>()
                                             : static_cast<std::uint64_t>(item.get_ref<const std::int64_t&>());
    if (n > UINT8_MAX)
      return unexpected(
          value_error(value, notes,
                      "invalid value: integer " + std::to_string(n) + " in element " + at + ", expected at most 255"));
    out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

Value u8_list_to_value(const std::vector<std::uint8_t>& list) {
  Value out = Value::array();
  for (const auto byte : list) out.push_back(byte);
  return out;
}

}  // namespace core::json
