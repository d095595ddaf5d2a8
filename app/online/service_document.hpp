#pragma once
// One JSON document of the band's online library, read by onboarding
// directly from the web service (not through the gateway): a GET below
// `/api/bandapp/v1/` of `pairing`, `manifest` or a `snapshots/` route, with
// the token as bearer, a client of its own with a 20 s time-out on every
// wait, no User-Agent, no redirects, and the body bounded by `limit`.
// Blocking; keeps nothing between calls.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "cloud/transport.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

// Builds the client for one call with a body bound of `limit` + 1 bytes;
// null when it cannot.
using DocumentClient = std::function<std::shared_ptr<cloud::Transport>(std::size_t limit)>;
[[nodiscard]] std::shared_ptr<cloud::Transport> direct_document_client(std::size_t limit);

[[nodiscard]] core::Result<core::json::Value> cloud_get_json(std::string_view route, std::string_view token,
                                                             std::size_t limit,
                                                             const DocumentClient& client = direct_document_client);

}  // namespace app
