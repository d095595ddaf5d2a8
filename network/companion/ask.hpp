#pragma once
// The asking side of the companion link: a status question to a sibling
// app, and the activation ("open" or "wake") of a running app. Each call is
// one connection and one attempt; nothing is repeated. They run on the
// calling thread, share nothing and may run at once.

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/companion/entry.hpp"
#include "network/companion/query.hpp"

namespace network::companion {

// The answer's value from the app named by its `companion.json`. Blocks for
// at most about the 200 ms connect time-out plus the channel's time-outs.
// Messages: those of `read_entry`; "Geen geverifieerde appstatuskoppeling"
// (question not for that app, entry of another app, port 0); "<name> is niet
// bereikbaar op dit toestel"; the channel's; the refusal's `error`; "<name>
// gaf geen geverifieerd antwoord op deze appstatusvraag".
[[nodiscard]] core::Result<core::json::Value> query_app(CompanionApp app, const CompanionQuery& query);

// Asks the app behind `entry` to open its window (`open`) or to wake. Blocks
// for at most the connect time-out and the 2 s exchange. Messages:
// "Verkeerde appkoppeling" (entry of another app, or port 0), "App is
// afgesloten" (no connection), the channel's, the refusal's `error`, "App
// kon niet worden geactiveerd" (any other reply).
[[nodiscard]] core::Result<void> activate_app(CompanionApp app, const CompanionEntry& entry, bool open);

}  // namespace network::companion
