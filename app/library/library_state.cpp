#include "app/library/library_state.hpp"

#include <optional>

#include <malloc.h>

#include "app/messages.hpp"
#include "core/following/show_position.hpp"
#include "core/show/current_song.hpp"

namespace app {

core::show::ShowPosition LibraryActions::show_position(std::uint64_t now) {
  const auto* live = live_library();
  if (live == nullptr) return {};
  return core::following::show_position(live->document(), now);
}

std::vector<std::string> LibraryActions::song_position(std::uint64_t now) {
  const auto* live = live_library();
  if (live == nullptr) return {};
  return core::show::current_song_position(live->document(), now);
}

core::Result<LibraryOutcome> run_library_action(LibraryState& library, std::string_view path,
                                                const core::json::Value& body, bool watch_digest) {
  auto live = library.lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  std::optional<std::string> before;
  if (watch_digest) before = (*live)->library_digest();
  CORE_TRY(auto reply, (*live)->run_action(path, body));
  const bool changed = before && *before != (*live)->library_digest();
  return LibraryOutcome{std::move(reply), changed};
}

void free_replaced(LibraryState& library) {
  Replaced replaced;
  {
    auto live = library.lock();
    if (!live.poisoned()) replaced = (*live)->take_replaced();
  }
  replaced.file.reset();
  if (replaced.stores.empty()) return;
  replaced.stores.clear();
  malloc_trim(0);
}

core::Result<core::json::ObjectPieces> library_status_view(LibraryState& library) {
  auto live = library.lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  return (*live)->status_view();
}

}  // namespace app
