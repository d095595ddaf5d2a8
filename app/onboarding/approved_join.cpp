/*
 * Runs an approved join as a fixed chain over the library, the cloud worker, the peer service and
 * the files in the data folder.
 */
#include "app/onboarding/approved_join.hpp"

#include "app/onboarding/adoption.hpp"
#include "app/onboarding/member_file.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"

namespace app::onboarding {

core::Result<void> cloud_and_sync_routes(OnboardingServices& services, const ApprovedJoin& join) {
  CORE_CHECK(import_library(*services.library, join.leader_library));
  // Equal fingerprints mean the same origin and token are already in place, so both the connection
  // and its switch-off step are skipped.
  if (join.current_fingerprint != join.delivered_fingerprint)
    CORE_CHECK(cloud_connect(*services.cloud, join.device_code, join.earlier_link));
  CORE_CHECK(services.peer->join_band(join.band_code, join.band_leader));
  CORE_CHECK(write_member_file(services.data_folder,
                               Value{{"applied", true}, {"id", join.device_id}, {"member", join.member}}));
  // Reached only when the steps above succeeded, so a join that stopped halfway is not marked as
  // applied.
  join.pending["applied"] = true;
  join.pending["member"] = join.member;
  return browser_bridge::onboarding::save_pending(services.data_folder, join.pending);
}

}  // namespace app::onboarding
