#pragma once
// `LibraryState`: the live library behind its one lock.
//
// The live library is reached through `core::view::LibraryAccess`, where the
// library document and the action dispatcher plug in. Every call to it
// happens under the lock of `LibraryState`, which the caller holds for the
// whole action; the output, the peer service and the band sessions take
// it through `with_lock` and `with_library`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/view/library_access.hpp"
#include "platform/threads/guarded.hpp"

namespace app {

class LibraryState final : public core::view::SharedLibrary {
 public:
  explicit LibraryState(std::unique_ptr<core::view::LibraryAccess> live) : live_(std::move(live)) {}

  [[nodiscard]] platform::Guarded<std::unique_ptr<core::view::LibraryAccess>>::Access lock() { return live_.lock(); }

  core::Result<core::json::Value> with_lock(const Work& work) override;

 private:
  platform::Guarded<std::unique_ptr<core::view::LibraryAccess>> live_;
};

struct LibraryOutcome {
  core::json::Value reply;
  bool changed = false;  // the digest moved; false when it was not watched
};

// Runs `path` under the library lock; with `watch_digest` it compares the
// digest before and after. A poisoned lock answers "Herstart de
// zezododa-app" and nothing runs.
[[nodiscard]] core::Result<LibraryOutcome> run_library_action(LibraryState& library, std::string_view path,
                                                              core::json::Value body, bool watch_digest);

// Frees what the last action replaced, outside the library lock.
void free_replaced(LibraryState& library);

// The library's state view, read under its lock.
[[nodiscard]] core::Result<core::json::ObjectPieces> library_status_view(LibraryState& library);

}  // namespace app
