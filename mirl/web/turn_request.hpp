#pragma once
// One streamed turn request of a browser's conversation:
// POST <origin>/api/bandapp/v1/assistant/conversations/<id>/turn with the
// turn body, asking for an event stream, the requester key in
// `X-Mirl-Web-Client`, through the turn form of the service client.
//
// An event-stream answer is read as it arrives (turn_stream.hpp); every
// event goes to the relay (`stream_turn_events`), which also gets to send
// its held-back text when that text's time is up while the answer is
// silent, or is dropped (`drain_turn_events`). Any other answer becomes one event: an error
// status is read as a service error answer, another success body (its
// first MiB) as JSON or else an empty object; it is relayed as "error"
// when it has an `error` member, else as "result".
//
// Failures: "Ongeldige Mirl-webkoppeling" (key), "Onbekend gesprek"
// (conversation id), the service client's message, the offline message
// when no answer head came, "Verbinding met Mirl onderbroken" for a broken
// or malformed stream. A stop by the relay is a success; the relay's flags
// tell what happened. Nothing is ever sent twice.
//
// `stream_desktop_turn` is the same turn for the app's own front end: no
// requester key, every event to `handler` (false stops the reading, a
// success), and an answer that is no event stream becomes one event whose
// value is an error status's error value, else what was read of the body
// (its first MiB) as JSON, else an empty object.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/web/turn_relay.hpp"
#include "mirl/web/turn_stream.hpp"

namespace mirl::web {

[[nodiscard]] core::Result<void> stream_turn_events(std::string_view base_address, std::string_view token,
                                                    std::string_view requester_key, std::string_view conversation,
                                                    const core::json::Value& body, TurnRelay& relay);

[[nodiscard]] core::Result<void> drain_turn_events(std::string_view base_address, std::string_view token,
                                                   std::string_view requester_key, std::string_view conversation,
                                                   const core::json::Value& body);

[[nodiscard]] core::Result<void> stream_desktop_turn(std::string_view base_address, std::string_view token,
                                                     std::string_view conversation, const core::json::Value& body,
                                                     const TurnStreamReader::Handler& handler);

}  // namespace mirl::web
