/*
 * Answers name lookups by binary search, which relies on zone_names() being sorted by bytes.
 */
#include "core/agenda/zone_names.hpp"

#include <algorithm>

namespace core::agenda {

bool is_zone_name(std::string_view name) {
  const auto names = zone_names();
  return std::binary_search(names.begin(), names.end(), name);
}

}  // namespace core::agenda
