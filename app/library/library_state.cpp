#include "app/library/library_state.hpp"

#include <optional>

#include <malloc.h>

#include "app/messages.hpp"
#include "core/view/messages.hpp"

namespace app {

core::Result<core::json::Value> LibraryState::with_lock(const Work& work) {
  auto access = lock();
  if (access.poisoned()) return core::fail(core::view::messages::restart);
  return work(**access);
}

core::Result<LibraryOutcome> run_library_action(LibraryState& library, std::string_view path,
                                                core::json::Value body, bool watch_digest) {
  auto live = library.lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  std::optional<std::string> before;
  if (watch_digest) before = (*live)->library_digest();
  CORE_TRY(auto reply, (*live)->run_action(path, std::move(body)));
  const bool changed = before && *before != (*live)->library_digest();
  return LibraryOutcome{std::move(reply), changed};
}

void free_replaced(LibraryState& library) {
  core::view::Replaced replaced;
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
