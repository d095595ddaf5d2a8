#include "core/view/library_access.hpp"

#include "core/following/show_position.hpp"
#include "core/show/current_song.hpp"

namespace core::view {

core::show::ShowPosition LibraryAccess::show_position(std::uint64_t now) {
  const auto* live = live_library();
  if (live == nullptr) return {};
  return core::following::show_position(live->document(), now);
}

std::vector<std::string> LibraryAccess::song_position(std::uint64_t now) {
  const auto* live = live_library();
  if (live == nullptr) return {};
  return core::show::current_song_position(live->document(), now);
}

}  // namespace core::view
