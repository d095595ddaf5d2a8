#pragma once
// One streamed turn request of a browser's conversation:
// POST <origin>/api/bandapp/v1/assistant/conversations/<id>/turn with the
// turn body, asking for an event stream, the requester key in
// `X-Mirl-Web-Client`, through the turn form of the service client.
//
// An event-stream answer is read as it arrives (turn_stream.hpp); every
// event goes to the relay (`stream_turn_events`) or is dropped
// (`drain_turn_events`). Any other answer becomes one event: an error
// status is read as a service error answer, another success body (its
// first MiB) as JSON or else an empty object; it is relayed as "error"
// when it has an `error` member, else as "result".
//
// Failures: "Ongeldige Mirl-webkoppeling" (key), "Onbekend gesprek"
// (conversation id), the service client's message, the offline message
// when no answer head came, "Verbinding met Mirl onderbroken" for a broken
// or malformed stream. A stop by the relay is a success; the relay's flags
// tell what happened. Nothing is ever sent twice.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/web/turn_relay.hpp"

namespace mirl::web {

[[nodiscard]] core::Result<void> stream_turn_events(std::string_view base_address, std::string_view token,
                                                    std::string_view requester_key, std::string_view conversation,
                                                    const core::json::Value& body, TurnRelay& relay);

[[nodiscard]] core::Result<void> drain_turn_events(std::string_view base_address, std::string_view token,
                                                   std::string_view requester_key, std::string_view conversation,
                                                   const core::json::Value& body);

}  // namespace mirl::web
