#pragma once
// The live library as the services that work on it reach it: the program
// owns the library and its lock, and every other part (the output, the
// peer service and its band sessions) works on it only inside
// `SharedLibrary::with_lock` or `with_library`, which hold that lock for
// the whole call. Lock order: the library lock before any lock of the
// service that asks, never the other way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/atomic_write.hpp"
#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/live/live_library.hpp"
#include "core/records/cue_records.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "core/sync/store.hpp"

namespace core::view {

// What the last action replaced, handed out once to be freed after its
// reply is on its way: freeing the item maps of a large library that an
// action replaced takes about as long as copying them, and freeing the
// storage of the library file that its save replaced as long as writing it;
// `others` is what else an action was done with (a preview's records).
struct Replaced {
  std::vector<core::sync::Store> stores;
  std::shared_ptr<core::files::ReplacedFile> file;
  std::vector<std::shared_ptr<const void>> others;
};

// What the peer status shows of the library document, read under one hold
// of its lock.
struct LibraryFacts {
  std::string id;    // the document's actor: this device's id
  std::string name;  // the identity's display name; may be empty
  std::string digest;
  core::show::ShowPosition position;
  std::string sample_route = "usb";  // the text "route" of the sample status, else "usb"
};

// The library document and the action dispatcher behind the library lock:
// the implementation owns the document and its file, and runs each action
// with the library's own rules. Valid only while the lock is held.
class LibraryAccess {
 public:
  virtual ~LibraryAccess() = default;

  // Runs one library action (a path such as "song/edit" and its body). A
  // changing action leaves the document either changed and saved or exactly
  // as it was; a user message means it did not change.
  [[nodiscard]] virtual core::Result<core::json::Value> run_action(std::string_view path, core::json::Value body) = 0;

  // The library digest of the live document (equal texts: same library).
  [[nodiscard]] virtual std::string library_digest() const = 0;

  // The state view of the library for the combined status, with its
  // "digest" and "position" (stamping the position may count it on). An
  // action that answered a state view built it already: that view is used,
  // so the view is built once per request.
  [[nodiscard]] virtual core::Result<core::json::ObjectPieces> status_view() = 0;

  // The live library itself: document, song choices, preset navigation;
  // none where there is no real library.
  [[nodiscard]] virtual core::live::LiveLibrary* live_library() { return nullptr; }

  // The live library inside `SharedLibrary::with_library`, which runs work
  // only on a library that has one.
  [[nodiscard]] core::live::LiveLibrary& live() { return *live_library(); }

  // Where the show stands at `now` (unix seconds) in the live library; the
  // position of an empty library where there is none. Asked on every
  // status, so the loaded library answers it from the lists it keeps.
  [[nodiscard]] virtual core::show::ShowPosition show_position(std::uint64_t now);

  // The current song list at `now` (`current_song_position`); empty where
  // there is no real library. Asked on every title cycle, so the loaded
  // library answers it from the lists it keeps.
  [[nodiscard]] virtual std::vector<std::string> song_position(std::uint64_t now);

  // The document's band binding (its MIDI role binding); none where there
  // is no real library.
  [[nodiscard]] virtual std::optional<core::records::CueBinding> cue_binding();

  // Puts `binding` (none removes it) in place and saves the library; the
  // library's own messages when it refuses or cannot save, "Bandnetwerk is
  // in deze versie nog niet beschikbaar" where there is no real library.
  [[nodiscard]] virtual core::Result<void> set_cue_binding(std::optional<core::records::CueBinding> binding);

  // Takes in a package that a peer sent, as "sync/import" does (the same
  // checks, refusals and saved file), without the action's value form of
  // it or the state view of its reply; "Bandnetwerk is in deze versie nog
  // niet beschikbaar" where there is no real library.
  [[nodiscard]] virtual core::Result<void> import_store(const core::sync::Store& package);

  // The facts at `now` (unix seconds); only the digest where there is no
  // real library.
  [[nodiscard]] virtual LibraryFacts library_facts(std::uint64_t now);

  // The stores as they were before the last action and the file its save
  // replaced (`Replaced`).
  [[nodiscard]] virtual Replaced take_replaced() { return {}; }
};

// The live library behind its lock, shared by the services that work on it.
class SharedLibrary {
 public:
  using Work = std::function<core::Result<core::json::Value>(LibraryAccess&)>;
  virtual ~SharedLibrary() = default;
  // Runs `work` under the library lock, also where there is no live
  // library (a stand-in); "Herstart de app" when a holder of that lock
  // failed, and then `work` does not run.
  [[nodiscard]] virtual core::Result<core::json::Value> with_lock(const Work& work) = 0;
  // `with_lock` for work on the live library: "Herstart de app" also where
  // there is none, and then `work` does not run.
  [[nodiscard]] core::Result<core::json::Value> with_library(const Work& work);
};

}  // namespace core::view
