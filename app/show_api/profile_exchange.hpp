#pragma once
// The personal profile exchange: `member-profile/lan` (the member's profile
// journal with the band devices on the LAN) and `member-profile/cloud` (one
// member-profile request to the web service or its offline cache), both
// bound to this computer's suite identity.
//
// Each checks the call's activity epoch before and after the exchange; an
// answer that comes after a pause or a re-open, after the suite identity
// changed or (online) after the online link changed, is dropped with a
// message. The exchange itself is not undone. Both run on the blocking pool;
// the LAN exchange holds the command permit while the peer service works,
// the online request holds it only around the local checks.

#include <cstdint>
#include <optional>

#include "app/context.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

[[nodiscard]] core::Result<core::json::Value> lan_profile_exchange(AppContext& context,
                                                                   const std::optional<core::json::Value>& body,
                                                                   std::uint64_t epoch);

[[nodiscard]] core::Result<core::json::Value> cloud_profile_request(AppContext& context,
                                                                    const std::optional<core::json::Value>& body,
                                                                    std::uint64_t epoch);

}  // namespace app
