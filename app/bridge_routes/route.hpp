#pragma once
// The bridge route dispatcher: the one way a paired LAN browser's requests
// reach the app. LAN browsers keep their own copy of the library, so only
// four families are served, and only to a band-wide setlist grant (service
// "setlist", no member): `library/exchange` (whole sync packages),
// `show/mode` and `show/position` (leading and following the show) and the
// `output/samples_` paths. Everything else, and every path for another
// grant, is refused with "Deze webkoppeling heeft geen toegang tot die
// functie".
//
// A grant without write right may read and follow: `library/exchange`
// without a store, `show/mode`, `show/position` and the sample status. Cues
// still go out only from the device that holds the MIDI role and is armed.
//
// Services are held weakly and upgraded per call; a gone one answers
// "Bandverbinding gestopt" (peer) or "Zezododa gestopt" (library, output).
// Runs on a blocking pool; the library lock is never held while the peer
// service is asked.

#include <memory>
#include <string_view>

#include "app/library/library_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/output_service.hpp"
#include "app/services/peer_service.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::bridge_routes {

struct RouteServices {
  std::weak_ptr<LibraryState> library;
  std::weak_ptr<PeerService> peer;
  std::weak_ptr<CloudWorker> cloud;
  std::weak_ptr<OutputService> output;
};

[[nodiscard]] core::Result<core::json::Value> route(const RouteServices& services,
                                                    const browser_bridge::server::Claims& claims, std::string_view path,
                                                    const core::json::Value& body);

}  // namespace app::bridge_routes
