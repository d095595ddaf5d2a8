/*
 * Matches a request by its exact shape and flags the wanted exchange on the shared peer or cloud
 * service. A request that fits no branch is refused before either service is touched.
 */
#include "app/mirl_link/small_actions.hpp"

#include "app/mirl_link/messages.hpp"

namespace app::mirl_link {

using core::fail;
using core::json::Value;

Value content_reply(std::string_view text) { return Value{{"content", text}}; }

core::Result<Value> run_small_action(LinkToolState& state, std::string_view tool, const Value& input) {
  // The input must equal an empty object: sync_now with a stray member drops to the next test and
  // is refused there.
  if (tool == "sync_now" && input == Value::object()) {
    state.peer->mark_changed();
    state.cloud->request_sync();
    return content_reply(messages::small_started);
  }
  // A single member under another name than target passes this test and ends at the last return.
  if (tool != "reconnect" || !input.is_object() || input.size() != 1) return fail(messages::small_refused);
  const std::string* target = core::json::text_member(input, "target");
  if (target != nullptr && *target == "band") {
    state.peer->mark_changed();
    return content_reply(messages::small_started);
  }
  if (target != nullptr && *target == "cloud") {
    state.cloud->request_sync();
    return content_reply(messages::small_started);
  }
  return fail(messages::mixer_reconnect_refused);
}

}  // namespace app::mirl_link
