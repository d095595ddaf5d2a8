#pragma once
// The work of one LAN browser's assistant request, on its worker thread.
//
// Every route but "mirl/status" first makes sure that the service speaks to
// browsers (a positive check is remembered for a minute per address and
// token); then, unless the browser stream closed meanwhile, it keeps the
// requester's conversation record (open, touch, forget) and sends every
// service request through the browser list (allowed_request.hpp). The work
// ends with "done", when the browser got everything as events, or with an
// error value, which the worker sends as "error". Nothing is sent twice,
// and the lock of the state is never held across a request or a send.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "mirl/web/browser_stream.hpp"
#include "mirl/web/state.hpp"

namespace mirl::web {

// One checked request of a browser (request_check.hpp) with what its grant
// says of it.
struct WebRequest {
  std::string issuer;
  std::uint64_t expires = 0;  // the grant's expiry, Unix seconds
  std::optional<std::string> member;
  // The browser's name, already without control characters and cut to 40
  // characters by the bridge.
  std::string browser_name;
  std::string route;
  core::json::Value body;
};

// Empty: "done"; else the error value.
using WebOutcome = core::Expected<void, core::json::Value>;

[[nodiscard]] WebOutcome run_web_turn(WebAssistantState& state, const std::string& requester_key,
                                      const ServiceAccess& access, const WebRequest& request, BrowserStream& stream);

// The turn itself ("mirl/turn"), with the requester's conversation.
[[nodiscard]] WebOutcome run_browser_turn(WebAssistantState& state, const std::string& requester_key,
                                          const ServiceAccess& access, const std::string& conversation,
                                          const core::json::Value& body, BrowserStream& stream);

// The requester's conversation id, or the error value that asks to open
// one first (with `expired` true) or says the state is unusable.
[[nodiscard]] core::Expected<std::string, core::json::Value> requester_conversation(WebAssistantState& state,
                                                                                    const std::string& requester_key);

}  // namespace mirl::web
