#pragma once
// `LibraryState`: the live library behind its one lock.
//
// The live library is reached through `LibraryActions`, the seam where the
// library document and the action dispatcher plug in: the implementation
// owns the document and its file, and runs each action with the library's
// own rules. Every call to it happens under the lock of `LibraryState`,
// which the caller holds for the whole action.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/live/live_library.hpp"
#include "core/show/position_records.hpp"
#include "core/result.hpp"
#include "platform/threads/guarded.hpp"

namespace app {

// What the last action replaced, handed out once to be freed after its
// reply is on its way: freeing the item maps of a large library that an
// action replaced takes about as long as copying them, and freeing the
// storage of the library file that its save replaced as long as writing it.
struct Replaced {
  std::vector<core::sync::Store> stores;
  std::shared_ptr<core::files::ReplacedFile> file;
};

class LibraryActions {
 public:
  virtual ~LibraryActions() = default;

  // Runs one library action (a path such as "song/edit" and its body). A
  // changing action leaves the document either changed and saved or exactly
  // as it was; a user message means it did not change.
  [[nodiscard]] virtual core::Result<core::json::Value> run_action(std::string_view path,
                                                                   const core::json::Value& body) = 0;

  // The library digest of the live document (equal texts: same library).
  [[nodiscard]] virtual std::string library_digest() const = 0;

  // The state view of the library for the combined status, with its
  // "digest" and "position" (stamping the position may count it on). An
  // action that answered a state view built it already: that view is used,
  // so the view is built once per request.
  [[nodiscard]] virtual core::Result<core::json::ObjectPieces> status_view() = 0;

  // The live library itself, for the output, which plans cues from its
  // document and song choices; none where there is no real library.
  [[nodiscard]] virtual core::live::LiveLibrary* live_library() { return nullptr; }

  // Where the show stands at `now` (unix seconds) in the live library; the
  // position of an empty library where there is none. Asked on every
  // status, so the loaded library answers it from the lists it keeps.
  [[nodiscard]] virtual core::show::ShowPosition show_position(std::uint64_t now);

  // The current song list at `now` (`current_song_position`); empty where
  // there is no real library. Asked on every title cycle, so the loaded
  // library answers it from the lists it keeps.
  [[nodiscard]] virtual std::vector<std::string> song_position(std::uint64_t now);

  // The stores as they were before the last action and the file its save
  // replaced (`Replaced`).
  [[nodiscard]] virtual Replaced take_replaced() { return {}; }
};

class LibraryState {
 public:
  explicit LibraryState(std::unique_ptr<LibraryActions> live) : live_(std::move(live)) {}

  [[nodiscard]] platform::Guarded<std::unique_ptr<LibraryActions>>::Access lock() { return live_.lock(); }

 private:
  platform::Guarded<std::unique_ptr<LibraryActions>> live_;
};

struct LibraryOutcome {
  core::json::Value reply;
  bool changed = false;  // the digest moved; false when it was not watched
};

// Runs `path` under the library lock; with `watch_digest` it compares the
// digest before and after. A poisoned lock answers "Herstart de
// zezododa-app" and nothing runs.
[[nodiscard]] core::Result<LibraryOutcome> run_library_action(LibraryState& library, std::string_view path,
                                                              const core::json::Value& body, bool watch_digest);

// Frees what the last action replaced, outside the library lock.
void free_replaced(LibraryState& library);

// The library's state view, read under its lock.
[[nodiscard]] core::Result<core::json::ObjectPieces> library_status_view(LibraryState& library);

}  // namespace app
