#pragma once
// This app's assistant tool link server: the mixer app on this computer
// runs this app's assistant tools through it. A same-computer link server
// (network/local_link/server.hpp: loopback only, at most four connections,
// withdrawn while the app sleeps, the same port on waking, the file deleted
// only while it holds this run's key) with `mirl-local.json`, the assistant
// tools label and the tool request check.
//
// Envelopes whose actor begins "setlist:" are closed unanswered: that is the
// actor of this app's own requests, and the key file alone must not let
// another program pose as this app and spend its proposal tickets.

#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "network/local_link/server.hpp"

namespace mirl::local {

using network::local_link::ActivityCheck;
using network::local_link::LocalLinkServer;
using network::local_link::RequestHandler;

// The prefix of the actor this app itself sends.
inline constexpr std::string_view own_actor_prefix = "setlist:";

// Starts the server for the data folder `folder` (created with its
// parents). Messages: "Lokale Mirl-koppeling kon niet starten" (no listener
// or no thread), "Lokale Mirl-koppeling niet beschikbaar" (no non-blocking
// mode or no key), "Lokale poort ontbreekt", "Appopslag niet beschikbaar",
// "Lokale koppeling kon niet worden opgeslagen", "Lokale koppeling niet
// opgeslagen". On failure nothing runs.
[[nodiscard]] core::Result<std::shared_ptr<LocalLinkServer>> start_link_server(const std::string& folder,
                                                                               ActivityCheck is_active,
                                                                               RequestHandler handler);

}  // namespace mirl::local
