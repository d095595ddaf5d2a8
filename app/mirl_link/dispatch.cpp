/*
 * Routes one tool request. The two companion tools branch off before a status is built; the other
 * requests share a single status reading, whose extent depends on op and tool. That same status
 * then serves the read views, the proposal and the snapshot behind it, so one request does not mix
 * two readings.
 */
#include "app/mirl_link/dispatch.hpp"

#include "app/mirl_link/companion_tools.hpp"
#include "app/mirl_link/messages.hpp"
#include "app/mirl_link/proposals.hpp"
#include "app/mirl_link/small_actions.hpp"
#include "app/mirl_link/tool_status.hpp"
#include "mirl/setlist/views/read_views.hpp"
#include "mirl/song_control/read_state.hpp"

namespace app::mirl_link {
namespace {

using core::fail;
using core::json::Value;

constexpr std::string_view song_control_actor = "mixlane:";

// A field that is missing or no text becomes empty, which matches none of the names compared
// below.
std::string text_or_empty(const Value& body, std::string_view name) {
  const std::string* text = core::json::text_member(body, name);
  return text ? *text : std::string();
}

// Picks how much status to read: "small" and unknown ops get `none`, and "execute" gets `position`
// whatever the tool.
StatusReaders status_readers(std::string_view op, bool song_control) {
  if (op == "execute") return StatusReaders::position;
  if (op == "read" || op == "prepare") return song_control ? StatusReaders::song_control : StatusReaders::tools;
  return StatusReaders::none;
}

}  // namespace

core::Result<Value> run_link_tool(LinkToolState& state, const std::string& actor, const Value& body) {
  // This number is used for the permit and again in the ProposalRequest, so the snapshot is taken
  // for the epoch that was checked.
  const std::uint64_t epoch = state.activity->epoch();
  CORE_TRY(const auto permit, state.activity->check_activity_epoch(epoch));
  const std::string op = text_or_empty(body, "op");
  const std::string tool = text_or_empty(body, "tool");
  const Value& input = mirl::setlist::member_or_null(body, "input");
  if (tool == "mixlane_soundcheck") return soundcheck_status(state, actor, op, input);
  if (tool == "mixlane_member_profile") return member_profile_exchange(state, actor, op, input);

  const bool song_control = tool == "mixlane_song_control";
  CORE_TRY(const Value status, tool_status({*state.library, *state.peer, *state.cloud, *state.output},
                                           status_readers(op, song_control), state.status_readings));
  // The colon in the prefix matters: "mixlane-soundcheck:" does not start with "mixlane:", so the
  // companion tools' actors are refused here.
  if (song_control && !actor.starts_with(song_control_actor)) return fail(messages::song_control_refused);
  if (song_control && op == "read") {
    // Only an empty object passes; null is a different value and is refused too.
    if (input != Value::object()) return fail(messages::song_state_invalid);
    return mirl::song_control::read_state(status);
  }
  const ProposalRequest request{status, actor, epoch};
  if (op == "read") return mirl::setlist::read_views(status, tool, input);
  if (op == "small") return run_small_action(state, tool, input);
  if (op == "prepare") return prepare_proposal(state, request, tool, input, song_control);
  if (op == "execute") return execute_proposal(state, request, mirl::setlist::member_or_null(body, "ticket"));
  return fail(messages::unknown_op);
}

}  // namespace app::mirl_link
