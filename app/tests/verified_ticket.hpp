#pragma once
// A test band's bridge that signs and verifies local setlist tickets, for the
// functions that take only a ticket this program's bridge has checked.

#include "browser-bridge/server/tickets.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"

namespace app::testing {

struct TicketBridge {
  browser_bridge::testing::TestBand band;
  browser_bridge::testing::TestBridge bridge = band.issue();
  browser_bridge::server::Identity identity = browser_bridge::testing::identity_of(band, bridge);

  [[nodiscard]] browser_bridge::server::LocalClaims claims() const {
    return browser_bridge::testing::local_claims_for(bridge);
  }
  [[nodiscard]] browser_bridge::server::LocalAccess sign(const browser_bridge::server::LocalClaims& claims) const {
    return browser_bridge::testing::sign_ticket(band, bridge, browser_bridge::server::local_claims_text(claims));
  }
  [[nodiscard]] browser_bridge::server::VerifiedTicket verified() const {
    return *browser_bridge::server::verify_ticket(sign(claims()), identity, browser_bridge::testing::test_now);
  }
};

}  // namespace app::testing
