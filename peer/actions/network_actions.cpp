/*
 * Carries out the `peer/...` actions that read or change this device's band settings. A change
 * takes the action lock and then the band-state lock, builds a complete new `Config` beside the
 * live one, validates it and hands it to the save, so a refusal on the way leaves the live
 * settings untouched. Mode changes run through `switch_mode`, for a request and for a browser
 * alike; the other changes run through `change_settings`. Both answer with a view taken after the
 * band-state lock is let go.
 */
#include "peer/actions/network_actions.hpp"

#include <algorithm>

#include "core/following/leader_clock.hpp"
#include "core/json/reader.hpp"
#include "core/text/unicode.hpp"
#include "core/text/uuid.hpp"
#include "peer/actions/cue_transfer.hpp"
#include "peer/leader_queries.hpp"
#include "peer/library_calls.hpp"
#include "peer/live/show_leadership.hpp"
#include "peer/requests.hpp"
#include "peer/settings_save.hpp"
#include "peer/status_snapshot.hpp"

namespace peer {
namespace {

using core::json::Value;

// Hides `core::fail` for functions that return a `Value`; helpers with another result type must
// name `core::fail` themselves.
core::Result<Value> fail(std::string_view message) { return core::fail(std::string(message)); }

core::Result<Value> band_code(PeerShared& shared) {
  CORE_TRY(auto band, lock_state(shared.band));
  if (!band->settings.key) return fail(messages::make_code_first);
  // The key behind the fixed prefix, which `requested_key` strips again when another device joins
  // with this code.
  return Value{{"code", std::string(band_code_prefix) + *band->settings.key}};
}

core::Result<std::string> own_id(PeerShared& shared) {
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  return facts.id;
}

// Compared as UUIDs, so that a braced or upper-case form of this device's
// id is refused as well.
core::Result<void> refuse_self_follow(PeerShared& shared, const std::optional<std::string>& follow) {
  if (!follow) return core::ok();
  CORE_TRY(const auto id, own_id(shared));
  if (canonical_id(*follow) == canonical_id(id)) return core::fail(std::string(messages::cannot_follow_itself));
  return core::ok();
}

// Changes only the bytes A to Z, whatever the locale; the bytes of other UTF-8 characters pass
// through unaltered.
std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

core::Result<std::string> requested_key(PeerShared& shared, bool create, const JoinRequest& request) {
  if (create) {
    if (request.code) return core::fail(std::string(messages::new_code_needs_none));
    return new_band_key(shared.inputs);
  }
  // A join without a code and one whose code lacks the prefix end in the same refusal.
  const auto key = request.code ? strip_band_code_prefix(*request.code) : std::nullopt;
  if (!key) return core::fail(std::string(messages::paste_whole_code));
  return ascii_lower(*key);
}

core::Result<Config> create_or_join(PeerShared& shared, bool create, const Config& current, const Value& body) {
  // A linked device must go through `peer/forget` first, which leaves settings without a key.
  if (current.key) return core::fail(std::string(messages::unlink_to_change_code));
  auto request = read_join_request(body, nullptr);
  if (!request) return core::fail(std::string(messages::check_link_details));
  CORE_TRY(auto key, requested_key(shared, create, *request));
  CORE_CHECK(parse_band_key(key));
  CORE_TRY(auto seeds, parse_seed_addresses(request->seeds));
  // Starts from defaults and not from `current`, so that nothing old, such as the
  // `bootstrap_blocked` mark of an earlier forget, lives on in the new link.
  Config next;
  next.name = std::move(request->name);
  next.key = std::move(key);
  next.seeds = std::move(seeds);
  next.follow = std::move(request->follow);
  next.enabled = true;
  next.publish = create && request->publish.value_or(true);
  // A named device wins over automatic following: a join with `follow` set gives false even when
  // `auto_follow` is asked for, and a join with neither gives true.
  next.auto_follow = !create && !next.follow && request->auto_follow.value_or(true);
  next.cue_protocol = 1;
  if (create) {
    CORE_TRY(auto id, own_id(shared));
    // The creator becomes the root holder of the MIDI role. A joining device gets no role record
    // here; `join_band` adds one in its second pass.
    next.cue_owner = Ownership{std::move(id), {}, false};
  } else {
    CORE_CHECK(refuse_self_follow(shared, next.follow));
  }
  return next;
}

core::Result<Config> replaced_settings(PeerShared& shared, const Config& current, const Value& body) {
  auto request = read_settings_request(body, nullptr);
  if (!request) return core::fail(std::string(messages::check_network_settings));
  // The copy carries over what this function does not set, among it the band key, the leader stamp
  // and the MIDI role.
  Config next = copy_settings(current);
  next.name = std::move(request->name);
  next.enabled = request->enabled;
  next.publish = request->publish;
  next.follow = std::move(request->follow);
  next.auto_follow = request->auto_follow;
  CORE_TRY(next.seeds, parse_seed_addresses(request->seeds));
  CORE_CHECK(refuse_self_follow(shared, next.follow));
  return next;
}

// Drops key, name, stamp and role together. While the mark stands, `join_band` reports success
// without linking the device again; an explicit create or join clears it.
Config forgotten() {
  Config next;
  next.bootstrap_blocked = true;
  return next;
}

// A device that starts to lead gets a new stamp naming it; a kept stamp
// turns the follow members of new settings towards its leader.
core::Result<void> align_leadership(PeerShared& shared, const Config& live, Config& next, bool settings_path) {
  CORE_TRY(const auto id, own_id(shared));
  // A device that already leads and has a stamp keeps it when, say, only its name changes. Going
  // from `publish` false to true, or from disabled to enabled, makes a new stamp that takes the
  // previous one as its starting point.
  if (next.enabled && next.publish && (!next.leadership || !live.enabled || !live.publish)) {
    CORE_TRY(next.leadership, core::following::next_leader_stamp(next.leadership, id, shared.inputs));
    return core::ok();
  }
  if (settings_path) follow_new_leader(next, id);
  return core::ok();
}

// Runs under both locks. An unknown path is refused here, before anything is saved.
core::Result<Config> working_copy(PeerShared& shared, std::string_view path, const BandState& band, const Value& body) {
  const Config& live = band.settings;
  if (path == "peer/cue_transfer") return hand_over_midi_role(shared, band, body, Clock::now());
  if (path == "peer/create" || path == "peer/join") return create_or_join(shared, path == "peer/create", live, body);
  if (path == "peer/settings") return replaced_settings(shared, live, body);
  if (path == "peer/forget") return forgotten();
  return core::fail(std::string(messages::unknown_action));
}

core::Result<void> check_and_save(PeerShared& shared, BandState& band, Config next) {
  CORE_CHECK(validate_settings(next));
  // Only a linked device needs a name, so the nameless result of `forgotten` passes. The trimming
  // serves this test alone; the name goes on to the save as it was given.
  if (next.key && core::text::unicode::trim_white_space(next.name).empty())
    return core::fail(std::string(messages::name_this_device));
  return save_settings(shared, band, std::move(next));
}

core::Result<void> change_settings(PeerShared& shared, std::string_view path, const Value& body) {
  // Held from reading the live settings until the save, so that the settings the checks looked at
  // are the ones replaced.
  CORE_TRY(auto band, lock_state(shared.band));
  CORE_TRY(Config next, working_copy(shared, path, *band, body));
  CORE_CHECK(align_leadership(shared, band->settings, next, path == "peer/settings"));
  return check_and_save(shared, *band, std::move(next));
}

core::Result<ModeRequest> mode_request(const Value& body) {
  auto request = read_mode_request(body, nullptr);
  // Other modes stop here, which lets `switch_mode` treat whatever is neither "lead" nor "follow"
  // as "self".
  if (!request || (request->mode != "self" && request->mode != "lead" && request->mode != "follow"))
    return core::fail(std::string(messages::choose_a_mode));
  return std::move(*request);
}

// A browser's choice: its web device id and the stamp it was shown.
struct BrowserChoice {
  std::string web_device;
  std::optional<core::following::Leader> presented;
};

// "Zelf bedienen", "Mij volgen" or "Volgen" on a device already in a band.
// A browser may follow only while it still leads this device with the
// stamp it presents; a browser that leads becomes the stamp's choice.
core::Result<void> switch_mode(PeerShared& shared, const ModeRequest& request,
                               const std::optional<BrowserChoice>& browser) {
  CORE_TRY(auto band, lock_state(shared.band));
  if (!band->settings.key || band->settings_damaged) return core::fail(std::string(messages::link_with_band_first));
  CORE_TRY(const auto id, own_id(shared));
  // Checked under the same lock as the save, so the stamp cannot change between the two.
  if (browser && request.mode == "follow")
    CORE_CHECK(check_still_leader(*band, id, browser->web_device, browser->presented));
  Config next = copy_settings(band->settings);
  if (request.name) next.name = *request.name;
  if (request.seeds) {
    CORE_TRY(next.seeds, parse_seed_addresses(*request.seeds));
  }
  next.enabled = true;
  // Each mode drops a device that was followed by name. Then "lead" sets only `publish`, "follow"
  // sets only `auto_follow`, and "self" sets neither.
  next.follow.reset();
  next.publish = request.mode == "lead";
  next.auto_follow = request.mode == "follow";
  if (next.publish) {
    // Made anew even when this device already leads, unlike in `align_leadership`, so a repeated
    // "lead" counts as a fresh choice.
    CORE_TRY(next.leadership, core::following::next_leader_stamp(next.leadership, id, shared.inputs));
    if (browser) next.leadership->choice = browser->web_device;
  } else if (next.auto_follow) {
    follow_new_leader(next, id);
  }
  return check_and_save(shared, *band, std::move(next));
}

core::Result<Value> network_view(PeerShared& shared) {
  CORE_TRY(const auto view, status_digest_position(shared));
  const std::string text = view.text();
  // The limit is the text's own length, so the reader cannot refuse the view for its size.
  auto value = core::json::read(text, text.size());
  if (!value) return fail(messages::restart);  // the view is always well-formed
  return std::move(*value);
}

core::Result<Value> change_mode(PeerShared& shared, const Value& body, const std::optional<BrowserChoice>& browser) {
  CORE_TRY(const auto request, mode_request(body));
  if (browser) {
    if (!core::text::is_uuid_text(browser->web_device)) return fail(messages::web_device_invalid);
    // A browser that chooses "self" changes nothing on this device, so it gets the view without
    // the action lock; its id must still be valid.
    if (request.mode == "self") return network_view(shared);
  }
  CORE_TRY(auto held, lock_state(shared.action_lock));
  CORE_CHECK(switch_mode(shared, request, browser));
  return network_view(shared);
}

}  // namespace

core::Result<Value> set_mode(PeerShared& shared, std::string_view web_device, std::string_view mode,
                             const std::optional<core::following::Leader>& presented) {
  return change_mode(shared, Value{{"mode", mode}}, BrowserChoice{std::string(web_device), presented});
}

core::Result<Value> network_action(PeerShared& shared, std::string_view path, const Value& body) {
  // Must come before the lock below, because `change_mode` takes the action lock itself. Reading
  // the code or the status changes no settings and does without it.
  if (path == "peer/mode") return change_mode(shared, body, std::nullopt);
  if (path == "peer/code") return band_code(shared);
  if (path == "peer/status") return status_snapshot(shared);
  CORE_TRY(auto held, lock_state(shared.action_lock));
  // The output is off before the role can move, and stays off when the
  // hand-over is refused: no cue is ever sent by two devices.
  if (path == "peer/cue_transfer") CORE_CHECK(stop_output(shared));
  CORE_CHECK(change_settings(shared, path, body));
  return network_view(shared);
}

}  // namespace peer
