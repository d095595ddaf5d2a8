/*
 * Builds the status object in two stages: `band_part` describes the band state through the small
 * converters above it, then `status_snapshot` adds the library facts to the same object.
 * `status_digest_position` passes the finished object on to the library's state view. Whether a
 * peer shows as online depends on this device's own network state as well as on when the peer was
 * last heard.
 */
#include "peer/status_snapshot.hpp"

#include "network/activity.hpp"
#include "peer/config/discovery.hpp"
#include "peer/cue_ownership.hpp"
#include "peer/library_calls.hpp"
#include "peer/output_permission.hpp"

namespace peer {
namespace {

using core::json::Value;

// An absent text becomes an explicit null, so the member itself stays in the object.
Value optional_text(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

// `conflict` is written only when true; a reader must take its absence as false.
Value ownership_value(const Ownership& ownership) {
  Value transfers = Value::array();
  for (const auto& t : ownership.transfers) transfers.push_back({{"id", t.id}, {"from", t.from}, {"to", t.to}});
  Value out{{"root", ownership.root}, {"transfers", std::move(transfers)}};
  if (ownership.conflict) out["conflict"] = true;
  return out;
}

Value leadership_value(const std::optional<Leadership>& stamp) {
  if (!stamp) return nullptr;
  return {{"version", stamp->version},
          {"leader", stamp->leader},
          {"milliseconds", stamp->milliseconds},
          {"counter", stamp->counter},
          {"choice", stamp->choice}};
}

// `online` is passed in because the entry alone cannot tell: it also depends on whether this
// device is active.
Value peer_value(const PeerEntry& entry, bool online) {
  return {{"id", entry.id},      {"name", entry.name},       {"address", seed_text(entry.address)},
          {"online", online},    {"publish", entry.publish}, {"cue_capable", entry.cue_capable},
          {"error", entry.error}};
}

// The band's MIDI role as this device stands for it; when the library's
// binding belongs to another band link (or a lock fails), the stored binding
// unmerged. The status never reports why.
Value cue_owner_value(core::view::SharedLibrary& library, const Config& settings) {
  // Two layers are checked: a failed result falls through to the stored binding, while a
  // successful result that holds no ownership is a real answer and gives null.
  if (auto effective = local_cue_ownership(library, settings))
    return *effective ? ownership_value(**effective) : Value(nullptr);
  const auto binding = cue_binding(library);
  if (!binding || !*binding) return nullptr;
  return ownership_value((*binding)->ownership);
}

Value band_part(PeerShared& shared, const BandState& band) {
  const Config& s = band.settings;
  // While disabled, sleeping or suspended, every peer shows offline and `listening` is null, even
  // if the band state still holds a listening value.
  const bool active = s.enabled && !shared.sleeping.load() && !network::is_suspended();
  // One clock reading serves all peers and the live-leader check, so they are judged at the same
  // moment.
  const auto now = Clock::now();
  Value peers = Value::array();
  for (const auto& [id, entry] : band.peers) peers.push_back(peer_value(entry, active && heard_recently(entry, now)));
  Value seeds = Value::array();
  for (const auto& seed : s.seeds) seeds.push_back(seed_text(seed));
  const bool following_live = follows_live_leader(shared, band, now);
  // `private_browse` needs a key with publishing, following and auto-follow all off; without a key
  // it is false whatever the other three say.
  return {{"configured", s.key.has_value()},
          {"enabled", s.enabled},
          {"name", s.name},
          {"group", optional_text(config::discovery_id(s))},
          {"publish", s.publish},
          {"follow", optional_text(s.follow)},
          {"auto_follow", s.auto_follow},
          {"seeds", std::move(seeds)},
          {"listening", active && band.listening ? Value(*band.listening) : Value(nullptr)},
          {"error", band.error},
          {"peers", std::move(peers)},
          {"cue_owner", cue_owner_value(*shared.library, s)},
          {"following_live", following_live},
          {"leadership", leadership_value(s.leadership)},
          {"private_browse", s.key && !s.publish && !s.follow && !s.auto_follow}};
}

}  // namespace

bool heard_recently(const PeerEntry& entry, Clock::time_point now) {
  // The cast drops the fraction: 7.9 s counts as 7 and is recent, 8.0 s is not.
  return std::chrono::duration_cast<std::chrono::seconds>(now - entry.last_heard) < recently_heard;
}

core::Result<Value> status_snapshot(PeerShared& shared) {
  Value status;
  {
    // The inner block ends the band lock before `library_facts` runs; `status` is declared outside
    // it to outlive the lock.
    CORE_TRY(auto band, lock_state(shared.band));
    status = band_part(shared, *band);
  }
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  status["id"] = facts.id;
  // A library name replaces the settings name that `band_part` stored; an empty one leaves that
  // name standing.
  if (!facts.name.empty()) status["name"] = facts.name;
  status["digest"] = facts.digest;
  status["position"] = core::show::show_position_to_value(facts.position);
  return status;
}

core::Result<core::json::ObjectPieces> status_digest_position(PeerShared& shared) {
  // A failed snapshot returns here, before a view is asked for.
  CORE_TRY(auto status, status_snapshot(shared));
  return state_view_with(*shared.library, shared.inputs, std::move(status));
}

}  // namespace peer
