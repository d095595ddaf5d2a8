// A local access ticket as a LAN browser sends it to sign in at the local
// bridge: the body {"ticket": ...} read as the local API reads a sign-in,
// then checked against the test band's bridge at a fixed time. In the body
// "$CERTIFICATE" and "$INTERMEDIATE" stand for the bridge's leaf and the
// band's intermediate; a ticket whose signature reads "$SIGNATURE" is signed
// by the bridge over its payload as read, so that every check behind the
// signature meets the input's claims.
//
// A refusal is one of the ticket check's messages. A ticket that passes
// grants what its payload claims, without a member or key, for this
// bridge's service and namespace, current now and ending within its
// signer's certificate; it no longer passes at its end; and written out it
// reads back alike.

#include <algorithm>
#include <array>

#include "browser-bridge/local_http/json_body.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace browser_bridge;
using testing::test_now;

struct Band {
  testing::TestBand band;
  testing::TestBridge bridge = band.issue();
  server::Identity identity = testing::identity_of(band, bridge);
};

const Band& test_band() {
  static const Band band;
  return band;
}

// A PEM text inside a JSON text: it holds no quote or backslash.
std::string json_text_of(std::string_view pem) { return fuzz::replaced(std::string(pem), "\n", "\\n"); }

constexpr std::array refusals = {
    messages::ticket_too_large,
    messages::ticket_invalid,
    messages::ticket_expired,
    messages::ticket_other_user,
    messages::certificate_invalid,
    messages::authority_invalid,
    messages::trust_missing,
    messages::bridge_name_invalid,
    messages::certificate_refused,
    messages::scope_missing,
    messages::scope_invalid,
    messages::bridge_identity_invalid,
    messages::certificate_time_invalid,
    messages::signature_unreadable,
    messages::signature_wrong,
};

std::optional<server::LocalAccess> read_ticket(std::string_view body) {
  const auto document = local_http::read_json_body(body);
  if (!document) return std::nullopt;
  auto ticket = local_http::read_admission(*document);
  if (!ticket) return std::nullopt;
  return std::move(ticket).value();
}

void check_passed(const server::LocalAccess& ticket, const server::Claims& claims) {
  const auto& identity = test_band().identity;
  const auto payload = server::parse_local_claims(ticket.payload);
  fuzz::require(static_cast<bool>(payload), "a ticket that passes has claims");
  fuzz::require(claims == server::Claims{1, payload->id, payload->browser, "", payload->service, std::nullopt, false,
                                         payload->namespace_, payload->issuer, payload->issued, payload->expires},
                "it grants what its payload claims, without a member or key");
  fuzz::require(claims.service == identity.service && claims.namespace_ == identity.bundle->namespace_,
                "for this bridge's service and namespace");
  fuzz::require(claims.issued <= test_now + clock_tolerance && claims.expires > test_now, "current now");
  const auto signer_end = server::certificate_expiry(ticket.certificate);
  fuzz::require(signer_end && claims.expires <= *signer_end, "ending within its signer's certificate");
  const auto at_end = server::verify_local_access(ticket, identity, claims.expires);
  fuzz::require(!at_end && at_end.error().message == messages::ticket_expired, "no longer passing at its end");
  std::string written = "{\"ticket\":";
  server::write_local_access(ticket, written);
  written += "}";
  const auto again = read_ticket(written);
  fuzz::require(again && *again == ticket, "the ticket written out reads back alike");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& band = test_band();
  const std::string body = fuzz::replaced(
      fuzz::replaced(std::string(fuzz::text_of(data, size)), "$CERTIFICATE", json_text_of(band.bridge.certificate)),
      "$INTERMEDIATE", json_text_of(band.band.intermediate()));
  auto ticket = read_ticket(body);
  if (!ticket) return 0;
  if (ticket->signature == "$SIGNATURE") {
    const auto signature =
        server::sign_with_bridge_key(band.bridge.key, server::signed_message(local_access_tag, {ticket->payload}));
    fuzz::require(static_cast<bool>(signature), "the bridge signs");
    ticket->signature = *signature;
  }
  const auto claims = server::verify_local_access(*ticket, band.identity, test_now);
  if (!claims) {
    fuzz::require(std::ranges::find(refusals, claims.error().message) != refusals.end(),
                  "a refusal is one of the ticket check's messages");
    return 0;
  }
  check_passed(*ticket, *claims);
  return 0;
}
