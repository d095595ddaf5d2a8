/*
 * Asks about the pause before the token, so a sleeping app reports the pause even when there is no
 * token either.
 */
#include "app/mirl/service_access.hpp"

#include "app/mirl/messages.hpp"
#include "core/maker_origin.hpp"

namespace app::mirl {

core::Result<ServiceAccess> service_access(const std::shared_ptr<CloudWorker>& cloud, AppActivity& activity) {
  if (activity.is_suspended()) return core::fail(messages::app_paused);
  // A null worker is treated like one without a token.
  auto token = cloud ? cloud->access_token() : std::nullopt;
  if (!token) return core::fail(messages::needs_device_code);
  return ServiceAccess{std::string(core::maker_origin), std::move(*token)};
}

}  // namespace app::mirl
