#pragma once
// Carrying out an approved join, once its checks have passed and while the
// cloud worker is held: the leader's library is imported, the delivered
// online link connected when it is not the one already held, the LAN band
// joined, the fixed member recorded in `onboarding-member.json`, and the
// pending pairing marked `applied` last. The first failure stops it;
// nothing done before is undone.

#include <string>

#include "app/onboarding/services.hpp"

namespace app::onboarding {

struct ApprovedJoin {
  const core::sync::Store& leader_library;
  const std::string& current_fingerprint;
  const std::string& delivered_fingerprint;
  const std::string& device_code;
  const Value& earlier_link;  // cloud.json's value before; null without a file
  const std::string& band_code;
  const std::string& band_leader;
  const std::string& device_id;  // the join request's id
  const std::string& member;
  Value& pending;  // changed and saved
};

[[nodiscard]] core::Result<void> cloud_and_sync_routes(OnboardingServices& services, const ApprovedJoin& join);

}  // namespace app::onboarding
