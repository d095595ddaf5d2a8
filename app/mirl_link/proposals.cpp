/*
 * Splits an action into a proposal and its execution. Prepare stores the action together with a
 * snapshot of the state under a ticket bound to the actor. Execute takes that ticket, makes a new
 * snapshot and runs the stored action only if both are equal. The caller therefore sends just the
 * ticket the second time and cannot alter the action in between.
 */
#include "app/mirl_link/proposals.hpp"

#include "app/mirl_link/messages.hpp"
#include "app/mirl_link/small_actions.hpp"
#include "app/mirl_link/snapshot.hpp"
#include "core/following/leader_stamp.hpp"
#include "mirl/setlist/navigation.hpp"
#include "mirl/setlist/views/read_views.hpp"
#include "mirl/song_control/prepare.hpp"

namespace app::mirl_link {
namespace {

using core::fail;
using core::json::Value;
using mirl::setlist::member_or_null;

// Gives three lines: device, current song and proposed title. The song pointer may be null, so it
// is tested before its title is read.
Value prepare_lines(const Value& status, const std::string& title) {
  const std::string* device = core::json::text_member(member_or_null(status, "identity"), "name");
  const Value* song = mirl::setlist::find_current_song(member_or_null(status, "songs"), status);
  const std::string* song_title = song != nullptr ? core::json::text_member(*song, "title") : nullptr;
  return Value::array(
      {std::string(messages::line_app) + (device ? *device : std::string(messages::this_device)),
       std::string(messages::line_current) + (song_title ? *song_title : std::string(messages::no_song)), title});
}

Value warnings(std::string_view tool) {
  return Value::array({messages::warning_device,
                       tool == "follow_song" ? messages::warning_follow : messages::warning_midi,
                       messages::warning_expiry});
}

// A failed reading refuses as well, so a selection does not go ahead while it is unknown whether
// this device follows.
core::Result<void> refuse_while_following(LinkToolState& state) {
  CORE_TRY(const bool following, state.peer->device_recently_seen());
  if (following) return fail(messages::stop_following_first);
  return core::ok();
}

core::Result<void> select_set(LinkToolState& state, const Value& body) {
  CORE_CHECK(refuse_while_following(state));
  // Locked only after the peer service has answered, and released on return, before run_action
  // marks the change.
  auto library = state.library->lock();
  if (library.poisoned()) return fail(messages::library_busy);
  CORE_CHECK((*library)->run_action("set/select", body));
  return core::ok();
}

core::Result<void> select_song(LinkToolState& state, const Value& action, const Value& body) {
  CORE_CHECK(refuse_while_following(state));
  // Captures by reference, so it may only be called while this function runs.
  const auto select = [&state, &body] { return state.output->on_song_selected(*state.library, "song/select", body); };
  // Only a real `true` takes the leader road; a missing flag or another type selects directly.
  if (member_or_null(action, "song_control") != Value(true)) {
    CORE_CHECK(select());
    return core::ok();
  }
  // This is the leadership recorded at prepare, not a fresh reading, so the peer service gets the
  // choice the proposal was based on.
  const auto stamp = core::following::leader_stamp_from_value(member_or_null(action, "leader"));
  if (!stamp) return fail(messages::leader_missing);
  CORE_CHECK(state.peer->select_song_as_leader(*stamp, select));
  return core::ok();
}

core::Result<void> switch_following(LinkToolState& state, const Value& body) {
  CORE_TRY(const Value status, state.peer->status_snapshot());
  if (member_or_null(status, "configured") != Value(true)) return fail(messages::link_band_first);
  // Disarming comes before the change of mode: if it fails, the mode stays as it was, and
  // following never changes with the output still armed by this road.
  CORE_CHECK(state.output->disarm());
  // Anything but `true` means "self", including a missing `enabled`.
  const bool enabled = member_or_null(body, "enabled") == Value(true);
  CORE_CHECK(state.peer->network_action("peer/mode", Value{{"mode", enabled ? "follow" : "self"}}));
  return core::ok();
}

core::Result<void> run_action(LinkToolState& state, const Value& action) {
  const std::string* path = core::json::text_member(action, "path");
  if (path == nullptr) return fail(messages::action_missing);
  const Value body = member_or_null(action, "body");
  if (*path == "sync/now") {
    state.peer->mark_changed();
    state.cloud->request_sync();
    return core::ok();
  }
  if (*path == "set/select") {
    CORE_CHECK(select_set(state, body));
    // Reached only when the selection succeeded; a refused one marks nothing.
    state.peer->mark_changed();
    return core::ok();
  }
  if (*path == "song/select") {
    CORE_CHECK(select_song(state, action, body));
    state.peer->mark_changed();
    return core::ok();
  }
  if (*path == "follow_song") return switch_following(state, body);
  return fail(messages::action_unavailable);
}

}  // namespace

core::Result<Value> prepare_proposal(LinkToolState& state, const ProposalRequest& request, std::string_view tool,
                                     const Value& input, bool song_control) {
  // Built before the ticket map is locked, so invalid input is refused without a ticket and
  // without holding up others.
  CORE_TRY(const auto proposal, song_control ? mirl::song_control::prepare_song_control(request.status, input)
                                             : mirl::setlist::prepare_navigation(request.status, tool, input));
  std::string ticket;
  {
    auto tickets = state.tickets.lock();
    if (tickets.poisoned()) return fail(messages::proposals_busy);
    // Taken under the ticket lock and before create_ticket, so a failed snapshot leaves no ticket
    // behind.
    CORE_TRY(Value snapshot, assistant_state_snapshot(state, request.epoch, request.status));
    // `leader` is stored for each proposal, but select_song reads it only when `song_control` is
    // true.
    Value action = {{"path", proposal.path},
                    {"body", proposal.body},
                    {"song_control", song_control},
                    {"leader", member_or_null(member_or_null(request.status, "network"), "leadership")}};
    ticket = network::tickets::create_ticket(*tickets, request.actor, std::move(snapshot), std::move(action));
  }
  return Value{{"ticket", ticket},
               {"title", proposal.summary},
               {"lines", prepare_lines(request.status, proposal.summary)},
               {"reason", member_or_null(input, "reason")},
               {"warnings", warnings(tool)}};
}

core::Result<Value> execute_proposal(LinkToolState& state, const ProposalRequest& request, const Value& ticket) {
  // Null when the ticket is no text; it is then looked up as an empty one.
  const std::string* text = ticket.get_ptr<const std::string*>();
  // Declared outside the block so that the ticket lock is released before the snapshot and the
  // action, which may take longer.
  network::tickets::Taken taken;
  {
    auto tickets = state.tickets.lock();
    if (tickets.poisoned()) return fail(messages::proposals_busy);
    CORE_TRY(taken, network::tickets::take_ticket(*tickets, text ? *text : std::string_view(), request.actor));
  }
  CORE_TRY(const Value now, assistant_state_snapshot(state, request.epoch, request.status));
  // Compares the whole snapshots: one differing value is enough to refuse, even if the action
  // itself would not touch it.
  if (now != taken.snapshot) return fail(messages::state_changed);
  CORE_CHECK(run_action(state, taken.action));
  return content_reply(messages::executed);
}

}  // namespace app::mirl_link
