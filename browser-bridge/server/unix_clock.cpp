/*
 * Reads the system clock as unsigned Unix seconds and makes the random ids, as text.
 */
#include "browser-bridge/server/unix_clock.hpp"

#include <chrono>
#include <cstdlib>

#include "core/text/uuid.hpp"
#include "network/random_uuid.hpp"

namespace browser_bridge::server {

std::uint64_t unix_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // Cast straight to unsigned, -1 would become a time in the far future.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::string new_uuid_text() {
  const auto id = network::random_uuid();
  if (!id) std::abort();
  return core::text::uuid_to_text(*id);
}

}  // namespace browser_bridge::server
