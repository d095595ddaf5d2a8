#include "app/services/onboarding_link.hpp"

#include "app/messages.hpp"
#include "browser-bridge/onboarding_local/server.hpp"

namespace app {

core::Result<OnboardingRuntime> start_onboarding_local_link(const std::string& data_folder,
                                                            const std::shared_ptr<AppActivity>& activity) {
  auto awake = [activity = std::weak_ptr<AppActivity>(activity)] {
    const auto record = activity.lock();
    return record != nullptr && !record->is_suspended();
  };
  auto unavailable = [](const std::string&, const core::json::Value&) -> core::Result<core::json::Value> {
    return core::fail(message::onboarding_unavailable);
  };
  CORE_TRY(auto link, browser_bridge::onboarding_local::start(data_folder, std::move(awake), std::move(unavailable)));
  return OnboardingRuntime{data_folder, std::move(link)};
}

}  // namespace app
