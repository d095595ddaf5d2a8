/*
 * Lets a leading browser move the band's show position. The stamp check and the library change
 * share one unbroken hold of the band-state lock, so no other holder of that lock can change the
 * leadership between them.
 */
#include "peer/actions/show_mode.hpp"

#include "peer/leader_queries.hpp"
#include "peer/library_calls.hpp"

namespace peer {

core::Result<core::json::Value> show_mode(PeerShared& shared, std::string_view web_device,
                                          const core::following::Leader& presented,
                                          const core::show::ShowPosition& position) {
  if (!core::following::valid_leader_stamp(presented)) return core::fail(std::string(messages::leadership_invalid));
  CORE_TRY(auto held, lock_state(shared.action_lock));
  core::json::Value answer;
  {
    CORE_TRY(auto band, lock_state(shared.band));
    CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
    CORE_CHECK(check_still_leader(*band, facts.id, web_device, presented));
    CORE_TRY(const auto stamped, take_show_position(*shared.library, shared.inputs, position));
    answer = core::json::Value{{"leadership", core::following::leader_to_value(*band->settings.leadership)},
                               {"position", core::show::stamped_position_to_value(stamped)}};
  }
  // Reached only on success, since each refusal returns earlier. The inner scope has already let
  // the band-state lock go, so the service thread woken here does not have to wait for this call
  // to release it.
  shared.changed.store(true);
  return answer;
}

}  // namespace peer
