/*
 * Decides from the band state and the library whether this device may send MIDI, and what it shows
 * of a device it follows. OutputGate offers the answers to the output service, mostly by
 * forwarding to the free functions below. Those that read the band state lock it themselves and
 * hold the lock until they return, library lookups included; check_role_in_band and
 * follows_live_leader take a BandState their caller has locked. A failed lock becomes an error
 * where the result type has room for one, otherwise an absent choice or a show without a position.
 */
#include "peer/output_permission.hpp"

#include "core/following/midi_role.hpp"
#include "core/json/reader.hpp"
#include "network/activity.hpp"
#include "network/sample_choice/store.hpp"
#include "peer/cue_ownership.hpp"
#include "peer/library_calls.hpp"
#include "peer/status_snapshot.hpp"

namespace peer {
namespace {

// Only the presence of a binding counts; a failed library read passes on as an error, not as "no
// binding".
core::Result<bool> role_stored_in_library(PeerShared& shared) {
  CORE_TRY(const auto binding, cue_binding(*shared.library));
  return binding.has_value();
}

core::Result<void> check_role_in_band(PeerShared& shared, const BandState& band) {
  CORE_TRY(const auto local, local_cue_ownership(*shared.library, band.settings));
  if (!local) return core::fail(std::string(messages::fetch_midi_role));
  if (local->conflict) return core::fail(std::string(messages::midi_role_conflict));
  // The reference can point into `local`, which therefore has to outlive its uses below.
  const std::string& holder = core::following::midi_role_holder(*local);
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  if (holder == facts.id) return core::ok();
  // The holder may be a device without an entry in `peers`; a general name then stands in the
  // message.
  const auto entry = band.peers.find(holder);
  const std::string_view name =
      entry != band.peers.end() ? std::string_view(entry->second.name) : messages::chosen_band_device;
  return core::fail(std::string(messages::midi_sent_by) + std::string(name));
}

class OutputGate final : public output::PeerGate {
 public:
  explicit OutputGate(std::shared_ptr<PeerShared> shared) : shared_(std::move(shared)) {}

  core::Result<bool> device_recently_seen() override { return peer::device_recently_seen(*shared_); }
  core::Result<bool> output_allowed() override {
    // Only a successful answer is turned round; an error stays an error and does not become a
    // permission.
    CORE_TRY(const bool blocked, output_blocked_by_mode(*shared_));
    return !blocked;
  }
  core::Result<void> check_midi_role() override { return peer::check_midi_role(*shared_); }
  core::Result<core::json::Value> status_snapshot() override { return peer::status_snapshot(*shared_); }
  core::Result<void> set_output_stop_hook(StopHook hook) override {
    return set_hook<OutputStopHook>(shared_->output_stop_hook, std::move(hook));
  }
  core::Result<core::json::Value> with_leader_action(const LeaderWork& work) override {
    // `held` keeps the action lock until `work` has returned; if the lock cannot be taken, `work`
    // does not run.
    CORE_TRY(auto held, lock_state(shared_->action_lock));
    return work();
  }
  output::FollowedShow followed_show() override { return peer::followed_show(*shared_, Clock::now()); }
  std::optional<core::json::Value> sample_source_choice() override { return peer::sample_source_choice(*shared_); }

 private:
  std::shared_ptr<PeerShared> shared_;
};

}  // namespace

std::optional<core::json::Value> sample_source_choice(PeerShared& shared) {
  auto band = lock_state(shared.band);
  if (!band || !(*band)->sample_source.choice) return std::nullopt;
  // The stored form is the announced one; its own text is read back so
  // that both can never differ.
  const std::string text = network::sample_choice::choice_text(*(*band)->sample_source.choice);
  auto value = core::json::read(text, network::sample_choice::max_choice_file);
  // A text that cannot be read back looks to the caller the same as no choice.
  if (!value) return std::nullopt;
  return std::move(value).value();
}

core::Result<bool> output_blocked_by_mode(PeerShared& shared) {
  CORE_TRY(auto band, lock_state(shared.band));
  // Damaged settings block before their key is looked at. With a key, both `enabled` and `publish`
  // must be on; without one, a role still stored in the library blocks.
  if (band->settings_damaged) return true;
  if (band->settings.key) return !band->settings.enabled || !band->settings.publish;
  return role_stored_in_library(shared);
}

core::Result<void> check_midi_role(PeerShared& shared) {
  CORE_TRY(auto band, lock_state(shared.band));
  if (band->settings_damaged) return core::fail(std::string(messages::restore_local_link_first));
  if (band->settings.key) return check_role_in_band(shared, *band);
  // Keeps in step with output_blocked_by_mode: no key but a stored binding is refused in both,
  // here with a message.
  CORE_TRY(const bool stored, role_stored_in_library(shared));
  if (stored) return core::fail(std::string(messages::restore_missing_link_first));
  return core::ok();
}

bool follows_live_leader(const PeerShared& shared, const BandState& band, Clock::time_point now) {
  const Config& s = band.settings;
  // An unset `follow` ends here, which the dereference below relies on.
  if (!s.enabled || shared.stop.load() || shared.sleeping.load() || network::is_suspended() || !s.follow) return false;
  const auto followed = band.peers.find(*s.follow);
  if (followed == band.peers.end() || !followed->second.publish) return false;
  return heard_recently(followed->second, now);
}

core::Result<bool> device_recently_seen(PeerShared& shared) {
  CORE_TRY(auto band, lock_state(shared.band));
  return follows_live_leader(shared, *band, Clock::now());
}

output::FollowedShow followed_show(PeerShared& shared, Clock::time_point now) {
  auto band = lock_state(shared.band);
  if (!band) return {true, std::nullopt};
  const Config& s = (*band)->settings;
  // Without a key, or when this device publishes itself, the result is a default one, unlike the
  // {true, nullopt} for a follower with nothing to show.
  if (!s.key || s.publish) return {};
  if (!s.enabled || shared.sleeping.load() || network::is_suspended()) return {true, std::nullopt};
  // An explicit `follow` goes before the leader of the leadership choice. follows_live_leader
  // looks at `follow` alone, so with only a leadership choice it says false while a position can
  // still be shown here.
  const std::optional<std::string> device = s.follow       ? s.follow
                                            : s.leadership ? std::optional<std::string>(s.leadership->leader)
                                                           : std::nullopt;
  if (!device) return {true, std::nullopt};
  const auto entry = (*band)->peers.find(*device);
  // The age is cut to whole seconds, so 2.9 s counts as 2 s, and an age equal to recently_heard is
  // already too old. The end test comes first because the other tests read the entry.
  if (entry == (*band)->peers.end() || !entry->second.publish || !entry->second.position ||
      std::chrono::duration_cast<std::chrono::seconds>(now - entry->second.last_heard) >= recently_heard)
    return {true, std::nullopt};
  return {true, entry->second.position};
}

std::shared_ptr<output::PeerGate> output_gate(std::shared_ptr<PeerShared> shared) {
  return std::make_shared<OutputGate>(std::move(shared));
}

}  // namespace peer
