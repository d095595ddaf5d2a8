#pragma once
// `service_access`: what a turn or service call of the app's own front end
// needs before it may reach the assistant service: the app awake and the
// online library's device token. The origin is always the maker's own; a
// request never chooses it.
//
// Failures: "App gepauzeerd na zes uur; open de app opnieuw" while the app
// sleeps; the device-code message when the online library holds no token.
// It takes the activity and cloud locks only while it reads them.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/services/cloud_worker.hpp"
#include "core/result.hpp"

namespace app::mirl {

struct ServiceAccess {
  std::string origin;
  std::string token;  // never logged or shown
};

[[nodiscard]] core::Result<ServiceAccess> service_access(const std::shared_ptr<CloudWorker>& cloud,
                                                         AppActivity& activity);

}  // namespace app::mirl
