/*
 * Keeps one replaceable callback behind a lock and asks it whether the app sleeps.
 */
#include "network/activity.hpp"

#include <memory>
#include <mutex>

namespace network {
namespace {

struct Slot {
  std::mutex lock;
  std::shared_ptr<const std::function<bool()>> sleeping;
};

Slot& slot() {
  static Slot installed;
  return installed;
}

}  // namespace

void install_activity_record(std::function<bool()> sleeping) {
  // An empty function is stored as null, which counts as awake.
  auto next = sleeping ? std::make_shared<const std::function<bool()>>(std::move(sleeping)) : nullptr;
  const std::lock_guard<std::mutex> held(slot().lock);
  slot().sleeping = std::move(next);
}

bool is_suspended() {
  std::shared_ptr<const std::function<bool()>> sleeping;
  {
    const std::lock_guard<std::mutex> held(slot().lock);
    sleeping = slot().sleeping;
  }
  // Called outside the lock; the copied pointer keeps the function alive if another thread
  // replaces it meanwhile.
  return sleeping != nullptr && (*sleeping)();
}

}  // namespace network
