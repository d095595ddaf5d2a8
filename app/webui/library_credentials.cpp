/*
 * Pairs the device's token with its scope; headless mode returns before the worker is locked or
 * asked for a token.
 */
#include "app/webui/library_credentials.hpp"

namespace app::webui {

std::optional<LibraryCredentials> library_credentials(const std::weak_ptr<CloudWorker>& cloud, bool headless) {
  if (headless) return std::nullopt;
  const auto worker = cloud.lock();
  if (!worker) return std::nullopt;
  auto token = worker->access_token();
  if (!token) return std::nullopt;
  return LibraryCredentials{std::move(*token), "library"};
}

}  // namespace app::webui
