#include "peer/steps/session_parts.hpp"

namespace peer {

core::Result<core::json::Value> with_live_library(core::view::SharedLibrary& library,
                                                  const core::view::SharedLibrary::Work& work) {
  bool ran = false;
  auto result = library.with_library([&](core::view::LibraryAccess& access) {
    ran = true;
    return work(access);
  });
  // The seam's own text for a poisoned lock is the app's; sessions give the band app's.
  if (!ran) return core::fail(std::string(messages::restart));
  return result;
}

}  // namespace peer
