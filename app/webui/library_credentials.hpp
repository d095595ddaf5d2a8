#pragma once
// The online-library credentials that the browser bridge uses for its own
// requests to the web service: the device's token with the scope "library".

#include <memory>
#include <optional>
#include <string>

#include "app/services/cloud_worker.hpp"

namespace app::webui {

struct LibraryCredentials {
  std::string token;
  std::string scope;
};

// None in the headless test mode (`headless` = DIVADI_SHOW_HEADLESS is
// exactly "1"), when the worker is gone, or while the device is not linked.
// The worker is held only for this call.
[[nodiscard]] std::optional<LibraryCredentials> library_credentials(const std::weak_ptr<CloudWorker>& cloud,
                                                                    bool headless);

}  // namespace app::webui
