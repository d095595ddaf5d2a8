#pragma once
// The stamp on a choice of the show's lead: who leads, which choice of the
// lead it is, and a hybrid clock (wall-clock milliseconds and a counter), so
// that every device decides alone which of two stamps is the newer one.

#include <cstdint>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace core::following {

// The largest milliseconds a stamp may carry: 2^53 - 1, the largest integer
// that every JSON reader on the band's devices holds exactly.
inline constexpr std::uint64_t max_stamp_milliseconds = 9'007'199'254'740'991;

struct Leader {
  std::uint8_t version = 1;
  std::string leader;  // the leading device's id
  std::uint64_t milliseconds = 1;
  std::uint32_t counter = 0;
  std::string choice;  // the id of this choice of the lead

  friend bool operator==(const Leader&, const Leader&) = default;
};

// Version 1, `leader` and `choice` UUID texts in any accepted form, and
// milliseconds from 1 up to max_stamp_milliseconds.
[[nodiscard]] bool valid_leader_stamp(const Leader& stamp);

// True when `a` is newer than `b`: more milliseconds, then the higher
// counter, then the greater choice text, then the greater leader text, texts
// compared byte-wise. The version takes no part.
[[nodiscard]] bool newer_stamp(const Leader& a, const Leader& b);

// Reads an object of all five members, or the array of exactly five values
// in member order. Unknown members are refused, and so are members given
// twice when `notes` are given; numbers must be integers that fit their
// member. The values are not checked for validity here.
[[nodiscard]] json::Read<Leader> leader_stamp_from_value(const json::Value& value,
                                                         const json::Annotations* notes = nullptr);

// The stamp as a JSON value, and as compact text with the members in
// declared order.
[[nodiscard]] json::Value leader_to_value(const Leader& stamp);
void append_leader_text(std::string& out, const Leader& stamp);

}  // namespace core::following
