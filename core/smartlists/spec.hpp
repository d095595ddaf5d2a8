#pragma once
// The smart-list definition: filter rules and one sort key. It travels as a
// JSON value, as an object in the state view and as the compact text that a
// smart list keeps in its source field "divadi.smartlist.v1". The readers
// check only form; validate_spec checks the codes and texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::smartlists {

struct Rule {
  std::uint8_t field = 0;      // field code: which value of a song
  std::uint8_t operator_ = 0;  // operator code: how it is compared
  std::string value;

  friend bool operator==(const Rule&, const Rule&) = default;
};

// Members in their text form's order.
struct Spec {
  std::uint8_t version = 1;
  std::uint8_t logic = 1;  // 1: every rule must match; 2: at least one
  std::vector<Rule> rules;
  std::uint8_t sort_field = 1;
  bool descending = false;
  std::string seed;  // key of the random order

  friend bool operator==(const Spec&, const Spec&) = default;
};

// Reads a definition from an object (any of its six members may be absent)
// or the array of its values; a rule needs all three of its members. Unknown
// members are refused, and members given twice when `notes` are given. Codes
// are whole numbers 0 to 255.
[[nodiscard]] json::Read<Spec> spec_from_value(const json::Value& value, const json::Annotations* notes = nullptr);

// Reads the text kept under "divadi.smartlist.v1": one JSON value, read as
// spec_from_value reads it, members given twice refused.
[[nodiscard]] json::Read<Spec> spec_from_text(std::string_view text);

// The compact text form, members in field order; reading it gives the same
// definition back.
[[nodiscard]] std::string spec_to_json(const Spec& spec);

// The object form that the state view shows: the six members, rules as
// objects of their three.
[[nodiscard]] json::Value spec_to_value(const Spec& spec);

}  // namespace core::smartlists
