/*
 * Builds the version text by asking the peer service first and the library after it, then dumping
 * one array. The entries are positional: an absent position, stamp or agenda is written as null
 * rather than left out, so the array has four entries in a fixed order.
 */
#include "app/bridge_routes/state_version.hpp"

#include "app/bridge_routes/json_forms.hpp"
#include "core/following/leader_stamp.hpp"

namespace app::bridge_routes {

using core::json::Value;

std::optional<std::string> state_version(const RouteServices& services) {
  const auto peer = services.peer.lock();
  if (!peer) return std::nullopt;
  const auto shared = peer->followed_position();
  const auto stamp = peer->leadership();
  if (!shared || !stamp) return std::nullopt;
  const auto library = services.library.lock();
  if (!library) return std::nullopt;
  Value version = Value::array();
  {
    auto held = library->lock();
    if (held.poisoned()) return std::nullopt;
    version.push_back((*held)->library_digest());
    const auto* live = (*held)->live_library();
    // This points into the live document, so it must be read before `held` lets go of the lock.
    const auto* agenda = live != nullptr && live->document().online_agenda ? &*live->document().online_agenda : nullptr;
    version.push_back(*shared ? Value{(*shared)->device, stamped_position_to_json((*shared)->position)} : Value());
    version.push_back(*stamp ? core::following::leader_to_value(**stamp) : Value());
    version.push_back(agenda ? Value(agenda->fetched_at) : Value());
  }
  return version.dump();
}

}  // namespace app::bridge_routes
