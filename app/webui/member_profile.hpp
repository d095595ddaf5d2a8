#pragma once
// The browser bridge's member-profile operation: a browser session asks for
// the personal member profile of its link.

#include <memory>
#include <optional>
#include <string>

#include "app/member_profile/endpoint.hpp"
#include "app/services/cloud_worker.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::webui {

// What the gate reads of the session's grant.
struct SessionGrant {
  std::string service;
  std::optional<std::string> member;
  bool writable = false;
  std::string namespace_name;
};

// Only a personal link of the setlist service (no write right, no member of
// its own) with a linked device reaches the endpoint, with no member of its
// own, the link's namespace and its verified ticket.
[[nodiscard]] core::Result<core::json::Value> member_profile(const SessionGrant& grant,
                                                             const browser_bridge::server::ProfileRequest& request,
                                                             const std::weak_ptr<CloudWorker>& cloud,
                                                             const std::string& data_folder,
                                                             const member_profile::Endpoint& endpoint);

}  // namespace app::webui
