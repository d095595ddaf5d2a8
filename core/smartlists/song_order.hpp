#pragma once
// The order of a smart list's songs: by the definition's sort key, missing
// values last in both directions, then by lower-cased title and by id, both
// always ascending. Song ids are unique, so the order is total.

#include <compare>
#include <string_view>

#include "core/smartlists/field_value.hpp"

namespace core::smartlists {

// What one song is sorted by; the views point into the evaluation's values.
struct SortKey {
  const ComparedValue* value;  // of the sort field
  std::string_view title;      // the title lower-cased
  std::string_view id;
};

// Less when `a` comes first.
[[nodiscard]] std::strong_ordering compare_songs(const SortKey& a, const SortKey& b, bool descending);

}  // namespace core::smartlists
