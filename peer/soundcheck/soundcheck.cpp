/*
 * Keeps the companion's own soundcheck state and the peers' reports in the band state, and builds
 * the view the companion gets back. handle_local_input stores the own state, offer_soundcheck
 * writes it as a frame for a peer, and settle_soundcheck stores the frame a peer sent. Old entries
 * are not removed on a timer: each reader compares their times with `now` and passes over what is
 * no longer fresh.
 */
#include "peer/soundcheck/soundcheck.hpp"

#include "network/wire/typed.hpp"
#include "peer/library_calls.hpp"
#include "peer/soundcheck/checks.hpp"
#include "peer/soundcheck/messages.hpp"
#include "peer/status_snapshot.hpp"

namespace peer::soundcheck {
namespace {

using core::json::Value;
using Clock = std::chrono::steady_clock;

// A stored time can lie after the caller's `now`, for instance when another thread took its time
// later but stored it first; such an age counts as 0 instead of going negative.
std::int64_t age_ms(Clock::time_point then, Clock::time_point now) {
  if (then >= now) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count();
}

// Compares whole seconds, rounded down: with a limit of 6, an age of 5,999 ms is still younger and
// 6,000 ms is not.
bool younger(Clock::time_point then, Clock::time_point now, std::chrono::seconds limit) {
  return then >= now || std::chrono::duration_cast<std::chrono::seconds>(now - then) < limit;
}

bool own_fresh(const std::optional<OwnState>& own, Clock::time_point now) {
  return own && !own->member.empty() && younger(own->changed_at, now, fresh_for);
}

// The entry must hold both a report and its time, as view tests before calling.
Value peer_object(const PeerEntry& entry, Clock::time_point now) {
  const RemoteFrame& f = *entry.soundcheck_report;
  return {{"ack", ack_to_json(f.ack)},
          {"coordinator_peerid", f.coordinator_peerid},
          {"member", f.member ? Value(*f.member) : Value(nullptr)},
          {"online", f.member.has_value()},
          {"peerid", entry.id},
          {"seen_ms", age_ms(*entry.soundcheck_at, now)},
          {"soundcheck", f.status}};
}

// A peer is listed only if its report is fresh and the peer itself was heard recently; `local`
// stays null once the own state is too old.
Value view(const BandState& band, const std::string& own_id, Clock::time_point now) {
  Value local = nullptr;
  if (own_fresh(band.soundcheck, now)) {
    const OwnState& s = *band.soundcheck;
    local = {{"ack", ack_to_json(s.ack)},
             {"coordinator_peerid", own_id},
             {"member", s.member},
             {"online", true},
             {"seen_ms", age_ms(s.changed_at, now)},
             {"soundcheck", s.status}};
  }
  Value peers = Value::array();
  for (const auto& [id, entry] : band.peers)
    if (entry.soundcheck_report && entry.soundcheck_at && younger(*entry.soundcheck_at, now, fresh_for) &&
        younger(entry.last_heard, now, recently_heard))
      peers.push_back(peer_object(entry, now));
  return {{"coordinator_peerid", own_id}, {"local", std::move(local)}, {"peers", std::move(peers)}, {"protocol", 1}};
}

}  // namespace

core::Result<Value> handle_local_input(PeerShared& shared, const std::optional<Value>& exchange,
                                       std::string_view member, Clock::time_point now) {
  if (!is_valid_member_name(member)) return core::fail(std::string(messages::member_invalid));
  CheckedInput input;
  if (exchange) {
    CORE_TRY(input, check_local_input(*exchange));
  }
  {
    // The block gives up the band lock before the library is read. The view below locks again, so
    // it may include changes made in between.
    CORE_TRY(auto band, lock_state(shared.band));
    // Replaces the state whole: a call without an exchange clears the earlier status and
    // acknowledgement but renews the member and the time.
    band->soundcheck = OwnState{std::string(member), input.status.value_or(Value(nullptr)), input.ack, now};
  }
  CORE_TRY(const core::view::LibraryFacts facts, library_facts(*shared.library, shared.inputs));
  CORE_TRY(auto band, lock_state(shared.band));
  return view(*band, facts.id, now);
}

// When the own state is missing or stale, the frame goes out without a member, which makes the
// receiving side drop its earlier report.
core::Result<std::string> offer_soundcheck(PeerShared& shared, std::uint64_t generation, Clock::time_point now) {
  CORE_TRY(auto band, lock_band_state(shared, generation));
  CORE_TRY(const core::view::LibraryFacts facts, library_facts(*shared.library, shared.inputs));
  RemoteFrame frame;
  frame.coordinator_peerid = facts.id;
  frame.status = nullptr;
  if (own_fresh(band->soundcheck, now)) {
    frame.member = band->soundcheck->member;
    frame.status = band->soundcheck->status;
    frame.ack = band->soundcheck->ack;
  }
  std::string text;
  write_frame(text, frame);
  return text;
}

core::Result<void> settle_soundcheck(PeerShared& shared, std::uint64_t generation, std::string_view peer,
                                     std::string_view received, Clock::time_point now) {
  auto frame = network::wire::parse_record(received, read_frame);
  // An unreadable or refused frame does not fail the session; the peer's earlier report stays
  // until it ages out.
  if (!frame || !frame_acceptable(*frame, peer)) return core::ok();
  CORE_TRY(auto band, lock_band_state(shared, generation));
  const auto entry = band->peers.find(std::string(peer));
  if (entry == band->peers.end()) return core::ok();
  if (!frame->member) {
    entry->second.soundcheck_report.reset();
    entry->second.soundcheck_at.reset();
    return core::ok();
  }
  entry->second.soundcheck_report = std::move(*frame);
  entry->second.soundcheck_at = now;
  return core::ok();
}

}  // namespace peer::soundcheck
