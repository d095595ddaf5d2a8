#include "core/smartlists/smart_lists_value.hpp"

namespace core::smartlists {

// Not built yet.
json::Value smart_lists_value(const std::vector<Setlist>&, const std::vector<Song>&,
                              const std::vector<agenda::Event>&, std::uint64_t) {
  return json::Value::array();
}

}  // namespace core::smartlists
