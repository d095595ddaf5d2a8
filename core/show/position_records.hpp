#pragma once
// Where the show stands, and the stamp a library state puts on it for the
// other devices. Peers, browsers and the recorder app exchange these records;
// in text they keep their members in declared order.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace core::show {

struct ShowPosition {
  std::optional<std::string> current;  // the current song's id
  std::optional<std::string> set;      // the active set list's id
  std::optional<std::uint64_t> index;  // the current song's place in the current song list

  friend bool operator==(const ShowPosition&, const ShowPosition&) = default;
};

struct StampedPosition {
  std::string session;         // of the library state that made the stamp
  std::uint64_t sequence = 0;  // higher for every change of position
  ShowPosition position;

  friend bool operator==(const StampedPosition&, const StampedPosition&) = default;
};

// Reads an object of the three members, each optional (null and missing are
// none), or the array of exactly three values. Unknown members are refused,
// and so are members given twice when `notes` (the annotations of the text
// the value was read from) are given. Ids are taken as any text; their rules
// are the caller's.
[[nodiscard]] json::Read<ShowPosition> show_position_from_value(const json::Value& value,
                                                                const json::Annotations* notes = nullptr);

// Reads an object of the three members of a stamped position, all required,
// or the array of exactly three values; unknown and twice-given members are
// refused as above.
[[nodiscard]] json::Read<StampedPosition> stamped_position_from_value(const json::Value& value,
                                                                      const json::Annotations* notes = nullptr);

// Compact text, members in declared order, none written as null.
void append_show_position_text(std::string& out, const ShowPosition& position);
void append_stamped_position_text(std::string& out, const StampedPosition& stamped);

// The same records as JSON values (members sorted, none as null), for the
// combined status.
[[nodiscard]] json::Value show_position_to_value(const ShowPosition& position);
[[nodiscard]] json::Value stamped_position_to_value(const StampedPosition& stamped);

}  // namespace core::show
