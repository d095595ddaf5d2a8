#pragma once
// Lists of unsigned 8-bit numbers in JSON: the bytes of a raw MIDI message
// and the component order of the trigger settings.

#include <cstdint>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::json {

// A JSON array of integers 0 to 255, possibly empty. A larger or negative
// integer, a number with a fraction or exponent, or anything else ends the
// read at the first such element.
[[nodiscard]] Read<std::vector<std::uint8_t>> u8_list_from_value(const Value& value,
                                                                 const Annotations* notes = nullptr);

[[nodiscard]] Value u8_list_to_value(const std::vector<std::uint8_t>& list);

}  // namespace core::json
