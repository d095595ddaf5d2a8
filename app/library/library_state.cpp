#include "app/library/library_state.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include <malloc.h>

#include "app/messages.hpp"
#include "core/view/messages.hpp"

namespace app {
namespace {

// How many of the replaced stores' items, in chunks that the live stores do
// not share, make their freeing large enough for a trim.
constexpr std::size_t trim_from_items = 500;

// Copies of the live stores, which share their chunks: what a replaced
// store shares with them is counted without the library lock, which band
// sessions and the next request wait for.
struct LiveStores {
  core::sync::Store items;
  core::sync::Store scopes;
};

// Whether freeing `replaced` gives back about `trim_from_items` items or
// more: a chunk that a live store shares stays. Counted only up to there.
bool frees_many(const std::vector<core::sync::Store>& replaced, const LiveStores& live) {
  const auto unshared = [](const core::sync::Store& store, const core::sync::Store& kept) {
    std::size_t items = 0;
    store.revisions().for_each_not_shared(kept.revisions(), [&](const auto&) { return ++items < trim_from_items; });
    return items;
  };
  std::size_t items = 0;
  for (const auto& store : replaced) items += std::min(unshared(store, live.items), unshared(store, live.scopes));
  return items >= trim_from_items;
}

}  // namespace

core::Result<core::json::Value> LibraryState::with_lock(const Work& work) {
  auto access = lock();
  if (access.poisoned()) return core::fail(core::view::messages::restart);
  return work(**access);
}

core::Result<LibraryOutcome> run_library_action(LibraryState& library, std::string_view path, core::json::Value body,
                                                bool watch_digest) {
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
  std::optional<LiveStores> live_stores;
  {
    auto live = library.lock();
    if (!live.poisoned()) {
      replaced = (*live)->take_replaced();
      if (const auto* held = (*live)->live_library(); held != nullptr && !replaced.stores.empty())
        live_stores = LiveStores{held->document().store, held->document().scopes.store};
    }
  }
  replaced.file.reset();
  replaced.others.clear();
  if (replaced.stores.empty()) return;
  const bool many = !live_stores || frees_many(replaced.stores, *live_stores);
  live_stores.reset();
  replaced.stores.clear();
  // A trim merges the freed blocks, so that the next request does not, but
  // also hands their pages back, which the next request then faults in
  // again: after an edit, whose stores share all but a chunk or two with
  // the live ones, that cost more than the merge it saved.
  if (many) malloc_trim(0);
}

core::Result<core::json::ObjectPieces> library_status_view(LibraryState& library) {
  auto live = library.lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  return (*live)->status_view();
}

}  // namespace app
