#pragma once
// The value that a field code names for one song, and the text form in which
// rules and the sort compare it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/song.hpp"
#include "core/smartlists/performance_dates.hpp"

namespace core::smartlists {

struct FieldValue {
  enum class Kind { missing, text, number };
  Kind kind = Kind::missing;
  std::string text;   // text: as the song holds it, not lower-cased
  double number = 0;  // number: dates are seconds since 1970 UTC

  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

// What field values read besides the song; both must outlive the call only.
struct FieldInputs {
  const PerformanceDates& played;
  std::string_view seed;  // key of the random order
};

// Missing for codes that name no field.
[[nodiscard]] FieldValue field_value(std::uint8_t code, const records::Song& song, const FieldInputs& inputs);

// Texts lower-cased (full Unicode mapping), numbers in their shortest plain
// decimal form ("120", "120.5", never an exponent), missing as "".
[[nodiscard]] std::string field_text(const FieldValue& value);

// A value as rules and the sort compare it: its kind, its number and its
// text form; a text itself is no longer needed.
struct ComparedValue {
  FieldValue::Kind kind = FieldValue::Kind::missing;
  double number = 0;
  std::string text;  // field_text of the value
};

[[nodiscard]] ComparedValue compared_value(const FieldValue& value);

// A source field under "divadi." and the snake-case name, the snake-case
// name, then the camel-case name; the first present wins. Fields with one
// spelling pass it twice. The view points into `fields`.
[[nodiscard]] std::optional<std::string_view> source_field_value(const records::SourceFields& fields,
                                                                 std::string_view camel, std::string_view snake);

}  // namespace core::smartlists
