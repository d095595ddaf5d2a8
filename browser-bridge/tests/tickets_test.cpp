/*
 * Checks ticket verification and profile requests against tickets signed by a band generated for
 * each test. The Tickets fixture turns claims into text, signs them with the bridge's key and
 * reduces the outcome to an error message, with an empty text for success. Its tables start from
 * good claims or a good ticket and spoil them row by row. ProfileRequests builds on that fixture:
 * it wraps such a ticket in a request and runs it beside the claims of the connection's own grant.
 * Validity is judged at the fixed test_now, so results don't depend on the clock.
 */
#include "browser-bridge/server/tickets.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

class Tickets : public ::testing::Test {
 protected:
  testing::TestBand band;
  testing::LeafKnobs knobs;
  // Members are initialised in the order they are declared: the bridge needs the band and the
  // knobs, and the identity needs both band and bridge. Moving one up would read an object that is
  // not made yet.
  testing::TestBridge bridge = band.issue(knobs);
  Identity identity = testing::identity_of(band, bridge);

  LocalAccess ticket(const LocalClaims& claims) const {
    return testing::sign_ticket(band, bridge, local_claims_text(claims));
  }
  std::string check(const LocalAccess& t) const {
    auto r = verify_local_access(t, identity, test_now);
    return r ? "" : r.error().message;
  }
};

// A checked setlist ticket gives claims without member or key.
TEST_F(Tickets, CheckedTicketClaims) {
  const auto claims = testing::local_claims_for(bridge);
  auto r = verify_local_access(ticket(claims), identity, test_now);
  ASSERT_TRUE(r) << r.error().message;
  // The whole struct is compared, so the issuer, the namespace and both times must come through
  // unchanged as well. The empty text is the key.
  EXPECT_EQ(*r, (Claims{1, claims.id, claims.browser, "", "setlist", std::nullopt, false, "band-namespace", bridge.id,
                        claims.issued, claims.expires}));
}

// The rules of the ticket's claims at both ends of each bound.
TEST_F(Tickets, ClaimsTable) {
  // Every refused row but the last expects this one text, so the message doesn't tell which rule
  // refused. A new row should therefore keep all other rules satisfied.
  const auto expired = std::string(messages::ticket_expired);
  struct Case {
    const char* name;
    void (*change)(LocalClaims&);
    std::string expected;
  };
  // The last two rows sit on the end of the certificates' default validity, test_now + 2,592,000
  // seconds (30 days): a ticket ending in that same second passes, one second more is refused with
  // a message of its own.
  const Case cases[] = {
      {"issued now+300", [](LocalClaims& c) { c.issued = test_now + 300; }, ""},
      {"issued now+301", [](LocalClaims& c) { c.issued = test_now + 301; }, expired},
      {"expires now", [](LocalClaims& c) { c.expires = test_now; }, expired},
      {"180 days exactly",
       [](LocalClaims& c) {
         // Issued 10 seconds short of 180 days ago (15,552,000 seconds), so the ticket still runs
         // until test_now + 10 and only its length is at the limit.
         c.issued = test_now - 15'552'000 + 10;
         c.expires = c.issued + 15'552'000;
       },
       ""},
      {"180 days and a second",
       [](LocalClaims& c) {
         c.issued = test_now - 15'552'000 + 10;
         // Ends at test_now + 11, so it hasn't expired; the one second above 180 days is what
         // refuses it.
         c.expires = c.issued + 15'552'001;
       },
       expired},
      {"expires not after issued",
       [](LocalClaims& c) {
         // Within the 300 seconds an issue time may lie ahead, and the end is still to come, so
         // only the order of the two times is left to refuse it.
         c.issued = test_now + 200;
         c.expires = test_now + 200;
       },
       expired},
      {"writable", [](LocalClaims& c) { c.writable = true; }, expired},
      {"other member", [](LocalClaims& c) { c.member = "Anna"; }, expired},
      {"other service", [](LocalClaims& c) { c.service = "mix"; }, expired},
      {"other namespace", [](LocalClaims& c) { c.namespace_ = "other"; }, expired},
      {"version 2", [](LocalClaims& c) { c.version = 2; }, expired},
      {"issuer no uuid", [](LocalClaims& c) { c.issuer = "bridge"; }, expired},
      {"ends with its certificate", [](LocalClaims& c) { c.expires = test_now + 30 * 86'400; }, ""},
      {"outlives its certificate", [](LocalClaims& c) { c.expires = test_now + 30 * 86'400 + 1; },
       std::string(messages::ticket_other_user)},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so one row's change doesn't carry over into the next.
    auto claims = testing::local_claims_for(bridge);
    c.change(claims);
    EXPECT_EQ(check(ticket(claims)), c.expected) << c.name;
  }
}

// Sizes, the payload's form and the signature.
TEST_F(Tickets, TicketTable) {
  const auto good = ticket(testing::local_claims_for(bridge));
  auto long_signature = good;
  long_signature.signature = std::string(129, 'A');
  auto max_signature = good;
  // Exactly at the limit: it passes the size check and fails as a signature, which shows that 128
  // is still allowed.
  max_signature.signature = std::string(128, 'A');
  auto big_payload = good;
  // Fills the payload up to 4,097 bytes. The signature no longer fits it either, so the expected
  // message also shows that sizes are checked before signatures.
  big_payload.payload += std::string(4097 - good.payload.size(), ' ');
  auto big_middle = good;
  big_middle.intermediate = std::string(8193 - good.intermediate.size(), 'x') + good.intermediate;
  auto grant_signed = good;
  // The right key over the same payload, but under the grant's tag: a signature made for a grant
  // must not pass for a local ticket.
  grant_signed.signature = *sign_with_bridge_key(bridge.key, signed_message(grant_tag, {good.payload}));
  const testing::TestBand other_band;
  // Default knobs give the same id, host and scope as the fixture's bridge, so this ticket differs
  // by its keys and certificates, not by its names.
  const auto stranger = other_band.issue();
  const auto foreign =
      testing::sign_ticket(other_band, stranger, local_claims_text(testing::local_claims_for(stranger)));
  struct Case {
    const char* name;
    LocalAccess ticket;
    std::string_view expected;
  };
  const Case cases[] = {
      {"signature of 129", long_signature, messages::ticket_too_large},
      {"signature of 128", max_signature, messages::signature_wrong},
      {"payload of 4097", big_payload, messages::ticket_too_large},
      {"intermediate of 8193", big_middle, messages::ticket_too_large},
      {"signed as a grant", grant_signed, messages::signature_wrong},
      {"another band", foreign, messages::certificate_refused},
      {"payload no claims", testing::sign_ticket(band, bridge, "{}"), messages::ticket_invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.ticket), c.expected) << c.name;
}

class ProfileRequests : public Tickets {
 protected:
  // The claims of the connection's own grant. Its times, 1 and 2, lie far before test_now, yet the
  // requests below are accepted: this call doesn't judge the grant's age.
  Claims grant{1,
               "6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60",
               testing::browser_id,
               "key",
               "setlist",
               std::nullopt,
               false,
               "band-namespace",
               bridge.id,
               1,
               2};
  // Null data still writes a body member holding JSON null. That differs from a request without
  // the member, which is refused for its shape.
  core::json::Value body(const char* method, core::json::Value data) const {
    return {{"ticket", grant_to_json(Grant{ticket(testing::local_claims_for(bridge))})},
            {"method", method},
            {"body", std::move(data)}};
  }
  std::string run(const core::json::Value& b, const Claims& own) const {
    auto r = handle_profile_request(identity, own, b, test_now);
    return r ? "" : r.error().message;
  }
};

// GET yields only its method; PUT its body and if_match.
TEST_F(ProfileRequests, Requests) {
  auto get = body("GET", nullptr);
  // A number would be no valid if_match for a PUT, but a GET drops the member without looking at
  // its type.
  get["if_match"] = 5;
  auto r = handle_profile_request(identity, grant, get, test_now);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->request, core::json::Value({{"method", "GET"}}));
  auto put = body("PUT", {{"name", "Anna"}});
  // The inner quotes belong to the value, as in an HTTP entity tag, and must arrive unchanged.
  put["if_match"] = "\"r7\"";
  r = handle_profile_request(identity, grant, put, test_now);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->request, core::json::Value({{"method", "PUT"}, {"body", {{"name", "Anna"}}}, {"if_match", "\"r7\""}}));
  EXPECT_EQ(r->ticket.payload, local_claims_text(testing::local_claims_for(bridge)));
}

// Every refusal of a profile request, with its message.
TEST_F(ProfileRequests, RefusalTable) {
  auto extra = body("GET", nullptr);
  extra["follow"] = true;
  auto no_body = body("GET", nullptr);
  no_body.erase("body");
  auto null_match = body("PUT", 1);
  // Present but null is refused, not taken for a missing member.
  null_match["if_match"] = nullptr;
  auto bad_ticket = body("GET", nullptr);
  bad_ticket["ticket"] = {"a", "b"};
  auto method_number = body("GET", nullptr);
  method_number["method"] = 1;
  // The data alone is 300 x 1,024 bytes; its quotes, the ticket and the member names bring the
  // request over the limit.
  auto huge = body("PUT", std::string(307'200, 'x'));
  auto other_member = grant;
  // The ticket names no member, so a grant that does name one belongs to another link.
  other_member.member = "Anna";
  auto other_browser = grant;
  other_browser.browser = "11111111-2222-4333-8444-555555555555";
  struct Case {
    const char* name;
    core::json::Value body;
    // A reference: the grants must outlive the table, as the locals above and the fixture's own
    // grant do.
    const Claims& own;
    std::string_view expected;
  };
  const Case cases[] = {
      {"extra member", extra, grant, messages::profile_shape},
      {"GET without body", no_body, grant, messages::profile_shape},
      {"not an object", core::json::Value::array(), grant, messages::profile_shape},
      {"over 300 KiB", huge, grant, messages::profile_too_large},
      {"ticket no ticket", bad_ticket, grant, messages::ticket_invalid},
      {"other member", body("GET", nullptr), other_member, messages::profile_other_link},
      {"other browser", body("GET", nullptr), other_browser, messages::profile_other_link},
      {"method a number", method_number, grant, messages::profile_method_missing},
      {"lower-case get", body("get", nullptr), grant, messages::profile_method_other},
      {"GET with data", body("GET", 1), grant, messages::profile_get_with_body},
      {"PUT without data", body("PUT", nullptr), grant, messages::profile_put_without_body},
      {"PUT if_match null", null_match, grant, messages::profile_if_match},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.body, c.own), c.expected) << c.name;
}

}  // namespace
}  // namespace browser_bridge::server
