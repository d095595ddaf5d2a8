/*
 * Builds the combined status from the library's view and four added members, and wraps it in the
 * reply forms the dispatcher asks for. The parts are read one after another, so they are not one
 * snapshot of a single moment.
 */
#include "app/show_api/status.hpp"

#include "network/gateway/status.hpp"

namespace app {

core::json::Value gateway_status() { return network::gateway::gateway_status(); }

// The library's view comes first because the other parts are added to it. An error in any of the
// fallible parts returns at once and leaves no partial status.
core::Result<core::json::ObjectPieces> status_pieces(const StatusSources& sources) {
  CORE_TRY(auto status, library_status_view(sources.library));
  CORE_TRY(const auto network, sources.peer.status_snapshot());
  status.set("network", network);
  CORE_TRY(const auto cloud, sources.cloud.status());
  status.set("cloud", cloud);
  status.set("gateway", gateway_status());
  CORE_TRY(const auto output, sources.output.status_document());
  status.set("output", output);
  return status;
}

core::Result<core::json::ObjectPieces> status_pieces(AppContext& context) {
  return status_pieces(StatusSources{*context.library, *context.peer, *context.cloud, *context.output});
}

core::Result<platform::ReplyText> status_text(AppContext& context) {
  CORE_TRY(const auto status, status_pieces(context));
  return platform::ReplyText{status.pieces()};
}

core::Result<platform::ReplyText> state_envelope(AppContext& context) {
  CORE_TRY(auto status, status_pieces(context));
  core::json::ObjectPieces envelope;
  envelope.set_object("state", std::move(status));
  return platform::ReplyText{envelope.pieces()};
}

core::Result<platform::ReplyText> refresh_reply_state(AppContext& context, const core::json::Value& reply) {
  // An empty object or a value that is not an object has no state to refresh.
  if (!reply.is_object() || reply.empty()) return platform::reply_text(reply);
  const auto state = reply.find("state");
  if (state != reply.end() && state->is_object()) {
    CORE_TRY(auto status, status_pieces(context));
    core::json::ObjectPieces refreshed;
    // The reply's members go in first, so that the new "state" then replaces the old one and the
    // other members stay.
    refreshed.set_members(reply);
    refreshed.set_object("state", std::move(status));
    return platform::ReplyText{refreshed.pieces()};
  }
  // Tested after "state", so a reply with both keeps its other members.
  if (reply.contains("playback_songs")) return status_text(context);
  return platform::reply_text(reply);
}

}  // namespace app
