/*
 * Runs work on the live library under its lock and turns a lock that never ran the work into an
 * ordinary error. The identity read goes through the same wrapper.
 */
#include "cloud/library_calls.hpp"

#include "cloud/messages.hpp"
#include "core/view/identity_value.hpp"

namespace cloud {

core::Result<core::json::Value> with_library(SharedState& shared, const core::view::SharedLibrary::Work& work) {
  bool ran = false;
  auto answer = shared.library->with_lock([&](core::view::LibraryAccess& access) {
    ran = true;
    return work(access);
  });
  // `ran` still false means the lock never called `work`, so `answer` is dropped.
  if (!ran) return core::fail(std::string(messages::restart));
  return answer;
}

core::Result<core::json::Value> device_identity(SharedState& shared) {
  return with_library(shared, [](core::view::LibraryAccess& access) -> core::Result<core::json::Value> {
    // With no live library the four keys still exist with empty text, so `sync_round` finds an
    // empty name and skips registration.
    if (access.live_library() == nullptr)
      return core::json::Value{{"id", ""}, {"model", ""}, {"name", ""}, {"platform", ""}};
    return core::view::device_identity_value(access.live().document());
  });
}

}  // namespace cloud
