/*
 * Keeps one shared pointer for the whole process behind one mutex. Callers get copies of it, so a
 * gateway taken out lives on while they use it, even when the slot is emptied meanwhile.
 */
#include "network/gateway/slot.hpp"

#include <mutex>

#include "network/activity.hpp"

namespace network::gateway {
namespace {

std::mutex& slot_lock() {
  static std::mutex lock;
  return lock;
}

// Hands out a reference to the cell itself, so callers must hold `slot_lock()` for as long as they
// use it.
std::shared_ptr<GatewayState>& slot() {
  static std::shared_ptr<GatewayState> held;
  return held;
}

}  // namespace

std::shared_ptr<GatewayState> gateway_in_slot() {
  const std::lock_guard lock(slot_lock());
  return slot();
}

std::shared_ptr<GatewayState> fill_slot(std::shared_ptr<GatewayState> state) {
  const std::lock_guard lock(slot_lock());
  if (slot() == nullptr) slot() = std::move(state);
  return slot();
}

void release_slot(const std::shared_ptr<GatewayState>& state) {
  const std::lock_guard lock(slot_lock());
  if (slot() == state) slot().reset();
}

bool bridge_role_on() {
  const auto gateway = gateway_in_slot();
  return gateway != nullptr && is_bridge_enabled(*gateway);
}

bool online_paused() {
  const auto gateway = gateway_in_slot();
  return gateway != nullptr && (network::is_suspended() || is_bridge_enabled(*gateway));
}

}  // namespace network::gateway
