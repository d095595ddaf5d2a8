#pragma once
// The asking side of the assistant's tool link: one tool request to the
// app at an endpoint, one reply. Blocks its thread (never the main one):
// up to 800 ms to connect, then 12 s per socket wait. Keeps nothing between
// calls and never retries.

#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/local/endpoint.hpp"

namespace mirl::local {

// The reply's `value` (null when it has none), or a message: "Ongeldige
// Mirl-functie" before dialling; "De andere DIVADI-app is niet actief; open
// die op dit toestel"; the channel's texts; for an execution whose reply is
// lost "Uitkomst onzeker: <text>. Niet herhalen; lees eerst de actuele
// stand."; "Antwoord te groot" over 131,072 bytes (524,288 for the profile
// read); the reply's `error` text.
[[nodiscard]] core::Result<core::json::Value> tool_link_session(const Endpoint& endpoint, const std::string& actor,
                                                                const core::json::Value& body);

}  // namespace mirl::local
