/*
 * Does its whole work in begin, by way of record_peer. That function edits a copy of the peer's
 * entry under the band-state lock, has decide judge whether the greeting's position is news, lets
 * follow move the library when the peer is the followed device, and only then puts the copy back
 * in the table.
 */
#include "peer/live/peer_table_step.hpp"

#include "core/following/follow_leader.hpp"
#include "core/text/uuid.hpp"
#include "peer/live/messages.hpp"
#include "core/view/kept_song_list.hpp"
#include "peer/status_snapshot.hpp"

namespace peer {
namespace {

using core::show::StampedPosition;

// A default Decision is a refusal; `restart` matters only when `accepted` is true and is handed on
// to follow_leader.
struct Decision {
  bool accepted = false;
  bool restart = true;
};

// Whether the peer's position is newer than the kept one, read before the
// entry's last-heard instant is renewed; a left session is retired.
Decision decide(PeerEntry& entry, const StampedPosition& position, bool pending, Clock::time_point now) {
  if (entry.retired_sessions.count(position.session)) return {};
  if (!entry.position) return {true, true};
  const bool quiet_long = !heard_recently(entry, now);
  // A new session wins whatever its sequence: with session A kept at 9, session B at 1 is accepted
  // with a restart, and A is retired so that a late greeting from it cannot take over again.
  if (entry.position->session != position.session) {
    entry.retired_sessions[entry.position->session] = now;
    return {true, true};
  }
  // With 7 kept and the peer heard recently, 8 is accepted without a restart, 6 is refused, and a
  // second 7 is accepted only while a follow is pending. After a long silence both 7 and 8
  // restart.
  if (position.sequence > entry.position->sequence) return {true, quiet_long};
  if (position.sequence < entry.position->sequence) return {};
  return {pending || quiet_long, true};
}

core::Result<void> follow(const SessionContext& context, const StampedPosition& position, bool restart) {
  PeerShared& band = context.parts.band;
  // Takes the library lock while record_peer holds the band-state lock, so code that needs both
  // must take them in that order. Whether the library moved is not reported; only a failure's
  // message comes back.
  auto followed = with_live_library(
      context.parts.library, [&](core::view::LibraryAccess& access) -> core::Result<core::json::Value> {
        CORE_TRY(const bool moved,
                 core::following::follow_leader(access.live(), position.position, restart, band.inputs,
                                                core::view::kept_song_list(access)));
        return core::json::Value(moved);
      });
  if (!followed) return core::fail(followed.error().message);
  return core::ok();
}

class PeerTableStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox&) override {
    CORE_CHECK(record_peer(run.context, *run.peer_hello));
    return StepState::done;
  }
  core::Result<StepState> take(SessionRun&, std::string_view, Outbox&) override { return StepState::done; }
};

}  // namespace

core::Result<void> record_peer(const SessionContext& context, const Hello& hello) {
  CORE_TRY(auto state, lock_band_state(context.parts.band, context.link_generation));
  const auto now = Clock::now();
  const auto known = state->peers.find(hello.id);
  const bool fresh = known == state->peers.end();
  PeerEntry entry = fresh ? PeerEntry{} : known->second;
  if (fresh) {
    entry.id = hello.id;
    entry.last_heard = now;
  }
  // Runs before decide, so an expired session can be accepted again in this same greeting. The age
  // is cut to whole seconds: at 59.9 s it counts as 59 and the session is still refused.
  std::erase_if(entry.retired_sessions, [&](const auto& retired) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - retired.second) >= retired_session_memory;
  });
  const bool followed = state->settings.follow == hello.id;
  const bool pending = state->follow_pending && followed;
  Decision decision;
  if (hello.position) {
    // Returning here drops the edited copy, so a malformed position leaves the peer's entry as it
    // was, name and last-heard instant included.
    if (!core::text::is_uuid_text(hello.position->session) || hello.position->sequence == 0)
      return core::fail(std::string(live::messages::position_unordered));
    decision = decide(entry, *hello.position, pending, now);
  }
  // A followed peer whose position is not accepted matches no branch and keeps its earlier error,
  // so a mere repeat does not wipe the message of a failed move.
  if (!followed) {
    entry.error.clear();
  } else if (!hello.position) {
    entry.error = std::string(live::messages::position_not_shared);
  } else if (decision.accepted) {
    auto followed_now = follow(context, *hello.position, decision.restart);
    entry.error = followed_now ? std::string() : followed_now.error().message;
  }
  // The position is kept only once the library took it. If moving to 8 fails, 7 stays kept, and
  // the next greeting with 8 counts as newer and is tried again; follow_pending likewise stays set
  // until a move succeeds.
  if (decision.accepted && entry.error.empty()) {
    entry.position = hello.position;
    if (pending) state->follow_pending = false;
  }
  state->error.clear();
  entry.name = hello.name;
  entry.last_heard = now;
  entry.address = SocketAddress{context.peer_address, hello.port};
  entry.publish = hello.position.has_value();
  // With 16 entries in the table a seventeenth device is left out without an error, while known
  // devices are still updated.
  if (fresh && state->peers.size() >= max_table_entries) return core::ok();
  state->peers[hello.id] = std::move(entry);
  return core::ok();
}

std::unique_ptr<SessionStep> make_peer_table_step() { return std::make_unique<PeerTableStep>(); }

}  // namespace peer
