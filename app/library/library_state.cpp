#include "app/library/library_state.hpp"

#include <optional>

#include "app/messages.hpp"

namespace app {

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

core::Result<core::json::ObjectPieces> library_status_view(LibraryState& library) {
  auto live = library.lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  return (*live)->status_view();
}

}  // namespace app
