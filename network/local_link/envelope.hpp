#pragma once
// What travels over a same-computer link: one envelope {"actor", "body"}
// from the asking app and one reply {"value"} or {"error"} from the
// serving one. A bare ping body is answered by the server itself. Pure;
// any thread.

#include <cstddef>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::local_link {

inline constexpr std::size_t max_actor_bytes = 200;
inline constexpr std::size_t max_reply_bytes = 131072;

// The readiness ping, {"op":"ping"}, which no handler ever sees.
[[nodiscard]] const core::json::Value& ping_body();

// The server's own answer to a ping: {"ready": true}.
[[nodiscard]] const core::json::Value& ping_answer();

// The compact text of the reply to an answer or a message; {"error":
// "Antwoord te groot"} when that text would exceed 131,072 bytes.
[[nodiscard]] std::string reply_text(const core::Result<core::json::Value>& answer);

// The answer a reply carries: a string `error` as the message, else
// `value` (null when it has none). "Antwoord te groot" for a reply whose
// compact text exceeds `limit` bytes.
[[nodiscard]] core::Result<core::json::Value> answer_of(const core::json::Value& reply,
                                                        std::size_t limit = max_reply_bytes);

}  // namespace network::local_link
