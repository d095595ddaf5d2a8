/*
 * Starts the local onboarding link with two callbacks, one telling whether the app is awake and
 * one answering requests. Each request locks the weak services afresh, so it sees what still
 * exists at that moment.
 */
#include "app/services/onboarding_link.hpp"

#include "app/messages.hpp"
#include "app/onboarding/member_identity_ops.hpp"
#include "browser-bridge/onboarding_local/server.hpp"

namespace app {

core::Result<OnboardingRuntime> start_onboarding_local_link(const std::string& data_folder,
                                                            const std::shared_ptr<AppActivity>& activity,
                                                            OnboardingLinkServices services) {
  OnboardingRuntime runtime{data_folder, nullptr};
  auto awake = [activity = std::weak_ptr<AppActivity>(activity)] {
    const auto record = activity.lock();
    // A released activity record counts as not awake.
    return record != nullptr && !record->is_suspended();
  };
  auto handler = [data_folder, services = std::move(services), activity = std::weak_ptr<AppActivity>(activity),
                  band_access = runtime.band_access](
                     const std::string&, const core::json::Value& request) -> core::Result<core::json::Value> {
    // The strong reference keeps the record alive until the operation below, which borrows it, has
    // returned.
    const auto record = activity.lock();
    if (record == nullptr) return core::fail(message::app_closing);
    // A bridge that is gone gives a null `running` with an empty start error.
    BridgeState bridge{services.bridge.lock(), {}};
    onboarding::OnboardingServices present{data_folder,          services.library.lock(), services.cloud.lock(),
                                           services.peer.lock(), std::move(bridge),       nullptr};
    return onboarding::member_identity_ops(std::move(present), *record, *band_access, request);
  };
  CORE_TRY(runtime.link, browser_bridge::onboarding_local::start(data_folder, std::move(awake), std::move(handler)));
  return runtime;
}

}  // namespace app
