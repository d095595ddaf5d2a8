#pragma once
// The live library as the output reaches it. The application owns the
// library and its lock; the output only ever works on it inside
// `with_library`, which holds the library lock for the whole call. Lock
// order: the library lock before the output lock, never the other way.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/live/live_library.hpp"
#include "core/result.hpp"
#include "core/show/current_song.hpp"

namespace output {

// Valid only inside `with_library`.
class LibraryAccess {
 public:
  virtual ~LibraryAccess() = default;
  // Runs one library action, as the action dispatcher does.
  [[nodiscard]] virtual core::Result<core::json::Value> run_action(std::string_view path,
                                                                   const core::json::Value& body) = 0;
  // The live library itself: document, song choices, preset navigation.
  [[nodiscard]] virtual core::live::LiveLibrary& live() = 0;
  // `current_song_position` of the live document at `now` (unix seconds);
  // the application answers it from the lists it keeps for the state view.
  [[nodiscard]] virtual std::vector<std::string> song_position(std::uint64_t now) {
    return core::show::current_song_position(live().document(), now);
  }
};

class LibrarySeam {
 public:
  using Work = std::function<core::Result<core::json::Value>(LibraryAccess&)>;
  virtual ~LibrarySeam() = default;
  // Runs `work` under the library lock; "Herstart de app" when a holder of
  // that lock failed, and then `work` does not run.
  [[nodiscard]] virtual core::Result<core::json::Value> with_library(const Work& work) = 0;
};

}  // namespace output
