#pragma once
// Reading a count or a position from a request body.

#include <cstdint>
#include <optional>

#include "core/json/value.hpp"

namespace core::actions {

// A JSON integer that is not negative, however it is held; floats (1.0
// included), negative numbers and everything else give none.
[[nodiscard]] inline std::optional<std::uint64_t> whole_number(const json::Value& value) {
  if (json::number_kind(value) != json::NumberKind::unsigned_integer) return std::nullopt;
  if (value.is_number_unsigned()) return value.get_ref<const std::uint64_t&>();
  return static_cast<std::uint64_t>(value.get_ref<const std::int64_t&>());
}

}  // namespace core::actions
