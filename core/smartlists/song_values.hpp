#pragma once
// The field values of one evaluation's songs. Rules and the sort read the
// same values many times over; each is worked out once, when first asked
// for, and kept until the evaluation ends.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/smartlists/field_codes.hpp"
#include "core/smartlists/field_value.hpp"
#include "core/smartlists/performance_dates.hpp"

namespace core::smartlists {

class SongValues {
 public:
  // Every argument must outlive this object.
  SongValues(const std::vector<records::Song>& songs, const std::vector<records::Setlist>& setlists,
             const std::vector<agenda::Event>& events, std::uint64_t now, std::string_view seed);

  // The value of field `code` for song number `song`; the reference stays
  // valid as long as this object.
  [[nodiscard]] const ComparedValue& get(std::uint8_t code, std::size_t song);

 private:
  [[nodiscard]] const PerformanceDates& played();

  const std::vector<records::Song>& songs_;
  const std::vector<records::Setlist>& setlists_;
  const std::vector<agenda::Event>& events_;
  std::uint64_t now_;
  std::string_view seed_;
  std::optional<PerformanceDates> played_;  // only for rules or sorts on the agenda
  std::array<std::vector<std::optional<ComparedValue>>, field::last + 1> entries_;  // by code, then song
};

}  // namespace core::smartlists
