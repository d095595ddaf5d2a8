#include "app/show_api/status.hpp"

#include <cassert>

namespace app {

core::json::Value gateway_status() { return {{"enabled", false}}; }

core::Result<core::json::Value> status_value(AppContext& context) {
  CORE_TRY(auto status, library_status_view(*context.library));
  assert(status.is_object() && "a state view is an object");
  CORE_TRY(status["network"], context.peer->status_snapshot());
  CORE_TRY(status["cloud"], context.cloud->status());
  status["gateway"] = gateway_status();
  CORE_TRY(status["output"], context.output->status_document());
  return status;
}

core::Result<core::json::Value> state_envelope(AppContext& context) {
  CORE_TRY(auto status, status_value(context));
  return core::json::Value{{"state", std::move(status)}};
}

core::Result<core::json::Value> refresh_reply_state(AppContext& context, core::json::Value reply) {
  if (!reply.is_object() || reply.empty()) return reply;
  const auto state = reply.find("state");
  if (state != reply.end() && state->is_object()) {
    CORE_TRY(*state, status_value(context));
    return reply;
  }
  if (reply.contains("playback_songs")) return status_value(context);
  return reply;
}

}  // namespace app
