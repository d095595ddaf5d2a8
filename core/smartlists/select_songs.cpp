#include "core/smartlists/select_songs.hpp"

namespace core::smartlists {

// Placeholder until the evaluation lands: selects nothing.
Result<std::vector<std::string>> select_songs(const Spec&, const std::vector<Song>&, const std::vector<Setlist>&,
                                              const std::vector<agenda::Event>&, std::uint64_t) {
  return std::vector<std::string>{};
}

}  // namespace core::smartlists
