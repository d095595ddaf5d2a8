/*
 * Every way of not getting a discovery returns without a sign, so a caller that must know whether
 * `work` ran records it inside the callback.
 */
#include "app/onboarding/discovery_slot.hpp"

namespace app::onboarding {

void with_discovery(OnboardingServices& services, bool start, const std::function<void(Discovery&)>& work) {
  if (!services.discovery) return;
  auto slot = services.discovery->lock();
  if (slot.poisoned()) return;
  if (!*slot && start) {
    auto started = services.online.start_discovery();
    if (!started) return;
    *slot = std::move(started).value();
  }
  if (*slot) work(**slot);
}

}  // namespace app::onboarding
