#pragma once
// Building this device's `Hello` and checking the peer's, with the locks
// they take. Neither holds a lock while a message is sent or awaited.

#include "core/result.hpp"
#include "peer/steps/greeting.hpp"
#include "peer/steps/session_parts.hpp"

namespace peer {

// Takes the band-state lock for the session's link, then the library lock;
// their messages when either refuses.
[[nodiscard]] core::Result<Hello> build_hello(const SessionContext& context);

// The record checks, with the library lock taken only to compare the peer's
// id with this device's.
[[nodiscard]] core::Result<void> check_hello(const SessionContext& context, const Hello& hello);

}  // namespace peer
