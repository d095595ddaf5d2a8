/*
 * Works out the settings that pass the MIDI role on, but neither stores nor sends them: the caller
 * saves the returned copy. The request is held against the recorded role first, then the receiver
 * is checked, and only then is the new record made, so a refusal leaves the band state as it was.
 */
#include "peer/actions/cue_transfer.hpp"

#include "core/following/midi_role.hpp"
#include "peer/cue_ownership.hpp"
#include "peer/base/messages.hpp"
#include "peer/library_calls.hpp"
#include "peer/requests.hpp"
#include "peer/status_snapshot.hpp"

namespace peer {
namespace {

using core::fail;

core::Result<void> check_receiver(const BandState& band, const std::string& to, Clock::time_point now) {
  const auto entry = band.peers.find(to);
  if (entry == band.peers.end()) return fail(messages::connect_new_midi_device);
  // A known device that has gone silent and one that cannot take cues share this message; a device
  // never met got its own above.
  if (!heard_recently(entry->second, now) || !entry->second.cue_capable)
    return fail(messages::new_device_connected_and_capable);
  return core::ok();
}

}  // namespace

core::Result<Config> hand_over_midi_role(PeerShared& shared, const BandState& band, const core::json::Value& body,
                                         Clock::time_point now) {
  auto request = read_transfer_request(body, nullptr);
  if (!request) return fail(messages::check_midi_transfer);
  CORE_TRY(const auto current, local_cue_ownership(*shared.library, band.settings));
  if (!current) return fail(messages::midi_device_not_set);
  // Field by field, the conflict mark included: a hand-over decided on a
  // view that is no longer the current one is never carried out.
  if (*current != request->expected) return fail(messages::midi_role_changed);
  CORE_CHECK(check_receiver(band, request->to, now));
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  Config next = copy_settings(band.settings);
  CORE_TRY(next.cue_owner, core::following::transfer_midi_role(*current, facts.id, request->to, shared.inputs));
  return next;
}

}  // namespace peer
