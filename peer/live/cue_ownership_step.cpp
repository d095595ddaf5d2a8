/*
 * Swaps each device's record of the MIDI role and folds the peer's into the settings. The exchange
 * base drives it: own_frame writes this device's view, read keeps the peer's frame in received_,
 * and apply acts on what read kept. Applying takes two separate holds of the band-state lock, one
 * to work out the new settings and one to save them, with the output stopped in between.
 */
#include "peer/live/cue_ownership_step.hpp"

#include "core/following/midi_role.hpp"
#include "core/records/cue_binding_check.hpp"
#include "network/wire/typed.hpp"
#include "peer/cue_ownership.hpp"
#include "peer/library_calls.hpp"
#include "peer/live/exchange_step.hpp"
#include "peer/live/frames.hpp"
#include "peer/live/messages.hpp"
#include "peer/settings_save.hpp"

namespace peer {
namespace {

// Without a view of its own, a device takes a peer's record only from a
// device it has reason to trust with the role: the peer itself as first
// holder, the device it follows, or itself with the role handed on since.
bool adoptable(const Ownership& received, const std::string& peer_id, const Config& settings,
               const std::string& own_id) {
  if (received.root == peer_id) return true;
  if (settings.follow && received.root == *settings.follow) return true;
  // A record that starts at this device counts only with at least one transfer in it: root equal
  // to own_id with an empty transfers list is refused, the same root with one transfer is taken.
  return received.root == own_id && !received.transfers.empty();
}

class CueOwnershipStep final : public live::ExchangeStep {
 protected:
  core::Result<std::string> own_frame(SessionRun& run) override {
    PeerShared& band = run.context.parts.band;
    live::CueOwnershipFrame frame;
    {
      // The inner block releases the band-state lock before the frame is turned into text.
      CORE_TRY(auto state, lock_band_state(band, run.context.link_generation));
      CORE_TRY(frame.ownership, local_cue_ownership(*band.library, state->settings));
    }
    std::string text;
    live::write_cue_frame(text, frame);
    return text;
  }

  bool read(std::string_view text) override {
    auto frame = network::wire::parse_record(text, live::read_cue_frame);
    if (!frame) return false;
    received_ = std::move(*frame);
    return true;
  }

  core::Result<void> apply(SessionRun& run) override {
    // Checked here and not in read, so the two cases end differently: unreadable text ends the
    // step quietly, while a readable frame with protocol 2 fails with a message.
    if (received_.cue_ownership != live::protocol) return core::fail(std::string(live::messages::cue_protocol_unknown));
    PeerShared& band = run.context.parts.band;
    const std::uint64_t generation = run.context.link_generation;
    const std::string& peer_id = run.peer_hello->id;
    // Held until apply returns, across both band-state holds, so nothing else that takes
    // action_lock runs between working out `next` and saving it.
    CORE_TRY(auto action, lock_state(band.action_lock));
    std::optional<Config> next;
    {
      CORE_TRY(auto state, lock_band_state(band, generation));
      // Set before the ownership test, so a peer that speaks the protocol but sends no record
      // still counts as capable. A peer without a table entry is passed over.
      if (auto entry = state->peers.find(peer_id); entry != state->peers.end()) entry->second.cue_capable = true;
      if (!received_.ownership) return core::ok();
      CORE_CHECK(core::records::validate_midi_ownership(*received_.ownership));
      CORE_TRY(next, candidate_settings(band, state->settings, peer_id));
    }
    // An unchanged role leaves here, before the output is touched.
    if (!next) return core::ok();
    // Runs with the band-state lock released. If stopping fails, apply returns before the save and
    // the old settings stay in force.
    if (output_stop_hook_installed(band)) CORE_CHECK(stop_output(band));
    CORE_TRY(auto state, lock_band_state(band, generation));
    CORE_CHECK(save_settings(band, *state, std::move(*next)));
    band.changed.store(true);
    return core::ok();
  }

 private:
  // The settings with the merged role, or none when nothing changes.
  core::Result<std::optional<Config>> candidate_settings(PeerShared& band, const Config& settings,
                                                         const std::string& peer_id) {
    // With a local view the two records are merged; without one the peer's is taken whole or not
    // at all, as adoptable decides.
    CORE_TRY(const auto local, local_cue_ownership(*band.library, settings));
    Ownership candidate;
    if (local) {
      candidate = core::following::merge_midi_ownership(*local, *received_.ownership);
    } else {
      CORE_TRY(const auto facts, library_facts(*band.library, band.inputs));
      if (!adoptable(*received_.ownership, peer_id, settings, facts.id)) return std::optional<Config>();
      candidate = *received_.ownership;
    }
    // The comparison is with the stored cue_owner, not with `local`. While the settings hold none,
    // the candidate is saved even if the merge gave back the local view.
    if (settings.cue_owner && *settings.cue_owner == candidate) return std::optional<Config>();
    Config next = copy_settings(settings);
    next.cue_owner = std::move(candidate);
    return std::optional<Config>(std::move(next));
  }

  live::CueOwnershipFrame received_;
};

}  // namespace

std::unique_ptr<SessionStep> make_cue_ownership_step() { return std::make_unique<CueOwnershipStep>(); }

}  // namespace peer
