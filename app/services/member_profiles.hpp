#pragma once
// `MemberProfiles`: the member-profile endpoint of the profiles subsystem as
// the browser bridge's profile operation calls it. It may block; callers run
// it on the blocking pool.

#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

class MemberProfiles {
 public:
  virtual ~MemberProfiles() = default;

  // One member-profile request (`request`: method, if_match; `body`: the
  // profile data) against the web service with the device's online token;
  // `via_bridge` marks a request that came through the browser bridge and
  // `identity` names the link it came from.
  [[nodiscard]] virtual core::Result<core::json::Value> handle_member_profile(const std::string& data_folder,
                                                                              const std::string& token, bool via_bridge,
                                                                              const std::string& identity,
                                                                              const core::json::Value& request,
                                                                              const core::json::Value& body) = 0;
};

}  // namespace app
