/*
 * Carries one browser turn to the service and settles how it ends. The relay passes the service's
 * events on to the browser and notes a refused role, an error kind or a proper finish; these notes
 * then decide whether the record is forgotten and which closing event is sent.
 */
#include "mirl/web/messages.hpp"
#include "mirl/web/service_client.hpp"
#include "mirl/web/store_changes.hpp"
#include "mirl/web/turn_request.hpp"
#include "mirl/web/web_turn.hpp"

namespace mirl::web {
namespace {

using core::json::Value;

// A new message goes out with the context of the app the browser talks to;
// tool results, stop and retry go out as they came.
Value turn_body(const WebAssistantState& state, const Value& body) {
  Value out = body;
  if (out.contains("message") && !out.contains("context")) out["context"] = Value::object();
  if (const auto context = out.find("context"); context != out.end() && context->is_object())
    (*context)["app"] = state.service_name == "setlist" ? "Zezododa-web" : "Mixlane-web";
  return out;
}

}  // namespace

WebOutcome run_browser_turn(WebAssistantState& state, const std::string& requester_key, const ServiceAccess& access,
                            const std::string& conversation, const Value& body, BrowserStream& stream) {
  TurnRelay relay(stream, state.clock.monotonic);
  const auto streamed =
      stream_turn_events(access.base_address, access.token, requester_key, conversation, turn_body(state, body), relay);
  // Handled first and without looking at stream.closed(), so the service is told to stop and the
  // record goes even when the browser has left.
  if (relay.refused) {
    (void)drain_turn_events(access.base_address, access.token, requester_key, conversation, Value{{"stop", true}});
    if (auto forgotten = forget_record(state, requester_key); !forgotten)
      return core::unexpected(error_object(forgotten.error().message));
    stream.send_event("failed", error_object(messages::role_mismatch));
    return {};
  }
  // An error without a kind, such as an unreadable answer, keeps the record.
  if (relay.error_kind) (void)forget_record(state, requester_key);
  if (stream.closed()) return {};
  if (!streamed) stream.send_event("failed", error_object(streamed.error().message));
  else if (!relay.finished) stream.send_event("failed", error_object(messages::turn_interrupted));
  return {};
}

}  // namespace mirl::web
