#pragma once
// A running bridge as the checks see it: its shared record with the test
// band's identity and bundle, the local web interface present, both servers
// listening, its files in a scratch folder and a fake interface list.

#include <vector>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"

namespace browser_bridge::testing {

struct RunningBridge {
  TestBand band;
  TestBridge bridge = band.issue();
  ScratchFolder folder;
  std::vector<core::text::Ipv4> interfaces{{127, 0, 0, 1}, {192, 168, 1, 2}, {8, 8, 4, 4}};
  server::BridgeShared shared;

  RunningBridge() {
    shared.path = folder.path("browser-bridge.json");
    *shared.state.lock() = server::Config{identity_of(band, bridge)};
    shared.web_ui_present = true;
    shared.local_port = 17775;
    shared.server_port = 17770;
    shared.interface_addresses = [this] { return std::optional(interfaces); };
  }

  [[nodiscard]] server::Config config() { return *shared.state.lock(); }
  [[nodiscard]] local_http::SessionSlot slot() { return *shared.sessions.lock(); }

  [[nodiscard]] server::LocalAccess ticket(const server::LocalClaims& claims) const {
    return sign_ticket(band, bridge, server::local_claims_text(claims));
  }
  [[nodiscard]] server::LocalAccess ticket() const { return ticket(local_claims_for(bridge)); }
};

}  // namespace browser_bridge::testing
