/*
 * Agrees with a peer on who leads the show and bends the follow settings to the outcome. The step
 * sends the stored stamp with an endpoint for its leader, read keeps the peer's frame, and apply
 * hands that to apply_show_leadership. There the stamp is checked, compared with the stored one,
 * and saved through a copied Config that follow_new_leader has turned to the leader. The peer
 * table and the settings are touched only while the band state is locked.
 */
#include "peer/live/show_leadership.hpp"

#include "core/following/leader_stamp.hpp"
#include "core/text/uuid.hpp"
#include "network/wire/typed.hpp"
#include "peer/config/settings.hpp"
#include "peer/library_calls.hpp"
#include "peer/live/exchange_step.hpp"
#include "peer/live/messages.hpp"
#include "peer/steps/greeting.hpp"
#include "peer/settings_save.hpp"
#include "peer/status_snapshot.hpp"

namespace peer {

std::string canonical_id(const std::string& id) {
  const auto parsed = core::text::parse_uuid_text(id);
  return parsed ? core::text::uuid_to_text(*parsed) : id;
}

namespace {

void enter_relayed_leader(PeerShared& band, BandState& state, const live::Endpoint& endpoint) {
  const auto now = Clock::now();
  const auto known = state.peers.find(endpoint.id);
  // A recently heard entry outranks a relayed address and stays as it is.
  if (known != state.peers.end() && heard_recently(known->second, now)) return;
  // Only a new id is held to the limit, since replacing a stale entry does not make the table
  // larger.
  if (known == state.peers.end() && state.peers.size() >= max_table_entries) return;
  PeerEntry entry;
  entry.id = endpoint.id;
  entry.name = endpoint.name;
  entry.address = endpoint.address;
  entry.last_heard = now - relayed_entry_age;
  // The fresh entry replaces a stale one whole, so the fields not set above return to their
  // defaults.
  state.peers[endpoint.id] = std::move(entry);
  band.changed.store(true);
}

// The endpoint this device gives with its stamp: itself when it leads, the
// leader's table entry when that would pass the receiver's check, else none.
std::optional<live::Endpoint> endpoint_for(const Leadership& stamp, const core::view::LibraryFacts& facts,
                                           const BandState& state, const SessionContext& context) {
  if (stamp.leader == facts.id)
    return live::Endpoint{facts.id, facts.name.empty() ? state.settings.name : facts.name,
                          SocketAddress{context.local_address, context.own_port}};
  const auto entry = state.peers.find(stamp.leader);
  if (entry == state.peers.end()) return std::nullopt;
  live::Endpoint relayed{entry->second.id, entry->second.name, entry->second.address};
  // The receiver fails the whole frame on a bad endpoint, stamp included, so sending none still
  // gets the stamp across.
  if (!acceptable_endpoint(relayed, stamp.leader)) return std::nullopt;
  return relayed;
}

class ShowLeadershipStep final : public live::ExchangeStep {
 protected:
  core::Result<std::string> own_frame(SessionRun& run) override {
    PeerShared& band = run.context.parts.band;
    live::LeadershipFrame frame;
    {
      // The lock covers only the gathering of the frame's data; the text is written after this
      // block has released it.
      CORE_TRY(auto state, lock_band_state(band, run.context.link_generation));
      frame.leadership = state->settings.leadership;
      if (frame.leadership) {
        CORE_TRY(const auto facts, library_facts(*band.library, band.inputs));
        frame.endpoint = endpoint_for(*frame.leadership, facts, *state, run.context);
      }
    }
    std::string text;
    live::write_leadership_frame(text, frame);
    return text;
  }

  bool read(std::string_view text) override {
    auto frame = network::wire::parse_record(text, live::read_leadership_frame);
    if (!frame) return false;
    received_ = std::move(*frame);
    return true;
  }

  core::Result<void> apply(SessionRun& run) override {
    if (received_.show_leadership != live::protocol)
      return core::fail(std::string(live::messages::leadership_protocol_unknown));
    if (!received_.leadership) {
      if (received_.endpoint) return core::fail(std::string(live::messages::endpoint_without_leadership));
      return core::ok();
    }
    CORE_CHECK(apply_show_leadership(run.context.parts.band, run.context.link_generation,
                                     std::move(*received_.leadership), std::move(received_.endpoint)));
    return core::ok();
  }

 private:
  live::LeadershipFrame received_;
};

}  // namespace

void follow_new_leader(Config& settings, const std::string& own_id) {
  if (!settings.publish && !settings.follow && !settings.auto_follow) return;
  if (!settings.leadership) return;
  if (settings.leadership->leader == own_id) {
    // A stamp that names this device never switches publish on. When it publishes already, both
    // follow fields are cleared so that it does not follow someone as well.
    if (settings.publish) {
      settings.follow.reset();
      settings.auto_follow = false;
    } else if (!settings.follow) {
      settings.auto_follow = true;
    }
    return;
  }
  // Another device leads: one with publish true and no follow ends with publish false, follow set
  // to the leader's id and auto_follow false.
  settings.publish = false;
  settings.follow = settings.leadership->leader;
  settings.auto_follow = false;
}

bool acceptable_endpoint(const live::Endpoint& endpoint, const std::string& leader) {
  return canonical_id(endpoint.id) == canonical_id(leader) && is_private_address(endpoint.address.address) &&
         endpoint.address.port >= 1024 && valid_name(endpoint.name);
}

core::Result<bool> apply_show_leadership(PeerShared& band, std::uint64_t link_generation, Leadership stamp,
                                         std::optional<live::Endpoint> endpoint) {
  // Both checks run before a lock is taken or anything is changed, so a bad stamp or endpoint
  // leaves the table and the settings alone.
  if (!core::following::valid_leader_stamp(stamp)) return core::fail(std::string(messages::leadership_invalid));
  if (endpoint && !acceptable_endpoint(*endpoint, stamp.leader))
    return core::fail(std::string(live::messages::endpoint_invalid));
  // The stamp and the endpoint get one spelling because endpoint_for later finds the table entry
  // by the stored leader id.
  stamp.leader = canonical_id(stamp.leader);
  if (endpoint) endpoint->id = stamp.leader;
  // The action lock is taken before the band state and both are held until return, so the
  // comparison and the save act on the same settings.
  CORE_TRY(auto action, lock_state(band.action_lock));
  CORE_TRY(auto state, lock_band_state(band, link_generation));
  const auto& stored = state->settings.leadership;
  // An outdated stamp stops here, before its endpoint can reach the peer table.
  if (stored && core::following::newer_stamp(*stored, stamp)) return false;
  CORE_TRY(const auto facts, library_facts(*band.library, band.inputs));
  // A follower relays the leader's endpoint back to the leader itself; an
  // entry for this device would make it dial itself.
  if (endpoint && canonical_id(facts.id) != endpoint->id) enter_relayed_leader(band, *state, *endpoint);
  // Tested after the endpoint was entered, so a repeated stamp can still refresh the leader's
  // address without another save.
  if (stored && *stored == stamp) return false;
  // The changes go into a copy, so a failed validation leaves the current settings untouched.
  Config next = copy_settings(state->settings);
  next.leadership = std::move(stamp);
  follow_new_leader(next, facts.id);
  CORE_CHECK(validate_settings(next));
  CORE_CHECK(save_settings(band, *state, std::move(next)));
  return true;
}

std::unique_ptr<SessionStep> make_show_leadership_step() { return std::make_unique<ShowLeadershipStep>(); }

}  // namespace peer
