#pragma once
// The browser bridge's member-profile operation: a browser session asks for
// the personal member profile of its link.

#include <memory>
#include <optional>
#include <string>

#include "app/services/cloud_worker.hpp"
#include "app/services/member_profiles.hpp"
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
// its own) with a linked device reaches the endpoint; the worker is held only
// for this call.
[[nodiscard]] core::Result<core::json::Value> member_profile(const SessionGrant& grant,
                                                             const core::json::Value& request,
                                                             const core::json::Value& body,
                                                             const std::weak_ptr<CloudWorker>& cloud,
                                                             const std::string& data_folder, MemberProfiles& profiles);

}  // namespace app::webui
