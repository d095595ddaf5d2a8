#include "browser-bridge/server/grants.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

class Grants : public ::testing::Test {
 protected:
  testing::TestBand band;
  testing::TestBridge bridge = band.issue();
  Identity identity = testing::identity_of(band, bridge);
  testing::BrowserKey browser;

  std::string verify(const Grant& grant, std::uint64_t now = test_now) const {
    auto r = verify_grant(grant, identity, now);
    return r ? "" : r.error().message;
  }
  std::string verify_claims(const Claims& claims) const {
    return verify(testing::sign_grant(band, bridge, claims_text(claims)));
  }
};

// An issued grant carries the bridge's rights and the browser's texts as
// given, and passes the check.
TEST_F(Grants, IssuedGrantPasses) {
  const auto grant = create_grant(identity, testing::browser_id, browser.public_key, std::nullopt, true, test_now);
  ASSERT_TRUE(grant) << grant.error().message;
  const auto claims = *parse_claims(grant->payload);
  EXPECT_EQ(claims.version, 1);
  EXPECT_EQ(claims.issuer, bridge.id);
  EXPECT_EQ(claims.service, "setlist");
  EXPECT_EQ(claims.namespace_, "band-namespace");
  EXPECT_EQ(claims.browser, testing::browser_id);
  EXPECT_EQ(claims.public_key, browser.public_key);
  EXPECT_FALSE(claims.member);
  EXPECT_TRUE(claims.writable);
  EXPECT_EQ(claims.issued, static_cast<std::uint64_t>(test_now));
  EXPECT_EQ(claims.expires, static_cast<std::uint64_t>(test_now) + 30 * 86'400);
  EXPECT_EQ(grant->certificate, bridge.certificate);
  EXPECT_EQ(grant->intermediate, band.intermediate());
  auto checked = verify_grant(*grant, identity, test_now);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ(*checked, claims);
  const auto again = create_grant(identity, testing::browser_id, browser.public_key, std::nullopt, true, test_now);
  EXPECT_NE(parse_claims(again->payload)->id, claims.id);
  EXPECT_NE(again->signature, grant->signature);
}

// The bundle's end caps the grant; a bundle of 400 days leaves 180.
TEST_F(Grants, Expiry) {
  auto long_bundle = identity;
  long_bundle.bundle->expires_at = (test_now + 400 * 86'400) * 1000ull + 999;
  auto g = create_grant(long_bundle, testing::browser_id, browser.public_key, std::nullopt, false, test_now);
  EXPECT_EQ(parse_claims(g->payload)->expires, static_cast<std::uint64_t>(test_now) + 15'552'000);
  auto short_bundle = identity;
  short_bundle.bundle->expires_at = (test_now + 10 * 86'400) * 1000ull + 999;
  g = create_grant(short_bundle, testing::browser_id, browser.public_key, std::nullopt, false, test_now);
  EXPECT_EQ(parse_claims(g->payload)->expires, static_cast<std::uint64_t>(test_now) + 10 * 86'400);
}

// What creation refuses, each with its message.
TEST_F(Grants, CreationRefusals) {
  const auto point = *core::text::base64_decode(browser.public_key);
  auto wrong_first = point;
  wrong_first[0] = 5;
  const auto compressed = core::text::base64_encode(std::span(point).first(33));
  auto no_bundle = identity;
  no_bundle.bundle.reset();
  auto bad_key = identity;
  bad_key.key = "-----BEGIN PRIVATE KEY-----\nTWFu\n-----END PRIVATE KEY-----\n";
  struct Case {
    const char* name;
    const Identity& identity;
    std::string browser_id;
    std::string key;
    std::optional<std::string> member;
    std::string_view expected;
  };
  const Case cases[] = {
      {"no bundle", no_bundle, testing::browser_id, browser.public_key, {}, messages::fetch_certificate_first},
      {"key without =",
       identity,
       testing::browser_id,
       browser.public_key.substr(0, 87),
       {},
       messages::browser_key_invalid},
      {"compressed key", identity, testing::browser_id, compressed, {}, messages::browser_identity_invalid},
      {"first byte 5",
       identity,
       testing::browser_id,
       core::text::base64_encode(wrong_first),
       {},
       messages::browser_identity_invalid},
      {"browser no uuid", identity, "browser-1", browser.public_key, {}, messages::browser_identity_invalid},
      {"a member", identity, testing::browser_id, browser.public_key, "Anna", messages::no_member_rights},
      {"damaged bridge key", bad_key, testing::browser_id, browser.public_key, {}, messages::bridge_key_damaged},
  };
  for (const auto& c : cases) {
    auto r = create_grant(c.identity, c.browser_id, c.key, c.member, true, test_now);
    EXPECT_EQ(r ? "" : r.error().message, c.expected) << c.name;
  }
}

// The time and rights rules of the check at both ends of each bound.
TEST_F(Grants, ClaimsTable) {
  const auto base = testing::claims_for(bridge, browser.public_key);
  const auto expired = std::string(messages::grant_expired);
  struct Case {
    const char* name;
    void (*change)(Claims&);
    std::string expected;
  };
  const Case cases[] = {
      {"as made", [](Claims&) {}, ""},
      {"issued now+300", [](Claims& c) { c.issued = test_now + 300; }, ""},
      {"issued now+301", [](Claims& c) { c.issued = test_now + 301; }, expired},
      {"expires now", [](Claims& c) { c.expires = test_now; }, expired},
      {"expires now+1", [](Claims& c) { c.expires = test_now + 1; }, ""},
      {"180 days exactly",
       [](Claims& c) {
         c.issued = test_now - 100;
         c.expires = c.issued + 15'552'000;
       },
       ""},
      {"180 days and a second",
       [](Claims& c) {
         c.issued = test_now - 100;
         c.expires = c.issued + 15'552'001;
       },
       expired},
      {"expires before issued",
       [](Claims& c) {
         c.issued = test_now + 200;
         c.expires = test_now + 100;
       },
       ""},
      {"version 2", [](Claims& c) { c.version = 2; }, expired},
      {"other namespace", [](Claims& c) { c.namespace_ = "other"; }, expired},
      {"other service", [](Claims& c) { c.service = "mix"; }, expired},
      {"id no uuid", [](Claims& c) { c.id = "grant"; }, expired},
      {"browser no uuid", [](Claims& c) { c.browser = "browser"; }, expired},
      {"a member", [](Claims& c) { c.member = "Anna"; }, std::string(messages::grant_scope_mismatch)},
      {"other issuer", [](Claims& c) { c.issuer = "11111111-2222-4333-8444-555555555555"; },
       std::string(messages::certificate_refused)},
      {"64-byte key", [](Claims& c) { c.public_key = core::text::base64_encode(std::string(64, '\4')); },
       std::string(messages::browser_key_invalid)},
  };
  for (const auto& c : cases) {
    auto claims = base;
    c.change(claims);
    EXPECT_EQ(verify_claims(claims), c.expected) << c.name;
  }
}

// Sizes at their bounds, forgeries and other bands.
TEST_F(Grants, GrantTable) {
  const auto payload = claims_text(testing::claims_for(bridge, browser.public_key));
  const auto good = testing::sign_grant(band, bridge, payload);
  auto forged = good;
  forged.signature = *sign_with_bridge_key(testing::BrowserKey{}.pem, signed_message(grant_tag, {payload}));
  auto tampered = good;
  tampered.payload.back() = ' ';
  tampered.payload += '}';
  const auto padded_payload = [&](std::size_t size) {
    return testing::sign_grant(band, bridge, payload + std::string(size - payload.size(), ' '));
  };
  const auto padded_certificate = [&](std::size_t size) {
    auto g = good;
    g.certificate = std::string(size - good.certificate.size() - 1, 'x') + "\n" + good.certificate;
    return g;
  };
  auto long_signature = good;
  long_signature.signature = std::string(10'000, 'A');
  const testing::TestBand other_band;
  const auto stranger = other_band.issue();
  const auto other = testing::sign_grant(other_band, stranger, payload);
  const auto sibling = band.issue({.id = "22222222-3333-4444-8555-666666666666"});
  const auto from_sibling =
      testing::sign_grant(band, sibling, claims_text(testing::claims_for(sibling, browser.public_key)));
  struct Case {
    const char* name;
    Grant grant;
    std::string_view expected;
  };
  const Case cases[] = {
      {"forged", forged, messages::signature_wrong},
      {"payload changed after signing", tampered, messages::signature_wrong},
      {"payload of 4096", padded_payload(4096), ""},
      {"payload of 4097", padded_payload(4097), messages::grant_too_large},
      {"certificate of 8192", padded_certificate(8192), ""},
      {"certificate of 8193", padded_certificate(8193), messages::grant_too_large},
      {"long signature text passes the size test", long_signature, messages::signature_wrong},
      {"bridge of another band", other, messages::certificate_refused},
      {"another bridge of the band", from_sibling, ""},
      {"payload no claims", testing::sign_grant(band, bridge, "[1]"), messages::grant_invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(verify(c.grant), c.expected) << c.name;
  auto unset = identity;
  unset.bundle.reset();
  EXPECT_EQ(verify_grant(good, unset, test_now).error().message, messages::bridge_not_set_up);
}

}  // namespace
}  // namespace browser_bridge::server
