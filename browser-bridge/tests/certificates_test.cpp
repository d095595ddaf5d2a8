#include "browser-bridge/server/certificates.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/test_pki.hpp"

namespace browser_bridge::server {
namespace {

using testing::LeafKnobs;
using testing::test_now;
using testing::TestBand;

std::string check(const TestBand& band, const testing::TestBridge& bridge, std::uint64_t now = test_now,
                  std::string host = {}) {
  auto r = verify_bridge_certificate(band.root(), band.intermediate(), bridge.certificate,
                                     host.empty() ? bridge.host : host, now);
  return r ? "" : r.error().message;
}

// A leaf of the band passes and yields its scope and its own public key.
TEST(BridgeCertificate, LeafOfTheBandPasses) {
  const TestBand band;
  const auto bridge = band.issue();
  auto r = verify_bridge_certificate(band.root(), band.intermediate(), bridge.certificate, bridge.host, test_now);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->scope, (CertificateScope{1, "band-namespace", "setlist", "library", bridge.id}));
  EXPECT_EQ(r->public_key, bridge.point);
  EXPECT_EQ(r->not_after, *certificate_expiry(bridge.certificate));
}

// Each way a leaf can fail the chain, and the dates at both ends of the rule.
TEST(BridgeCertificate, ChainTable) {
  const TestBand band;
  const auto refused = std::string(messages::certificate_refused);
  struct Case {
    const char* name;
    LeafKnobs knobs;
    std::uint64_t now;
    std::string expected;
  };
  LeafKnobs critical;
  critical.scope_critical = true;
  LeafKnobs client;
  client.extended_usage = testing::KeyUsage::client;
  LeafKnobs no_usage;
  no_usage.extended_usage = testing::KeyUsage::none;
  LeafKnobs other_name;
  other_name.san = "someone-else.setlist.divadi.local";
  LeafKnobs ends_now;
  ends_now.validity.not_after = test_now;
  LeafKnobs later;
  later.validity.not_before = test_now + 1;
  const Case cases[] = {
      {"critical scope", critical, test_now, refused}, {"client usage only", client, test_now, refused},
      {"no extended usage", no_usage, test_now, ""},   {"other name", other_name, test_now, refused},
      {"notAfter itself", ends_now, test_now, ""},     {"a second past notAfter", ends_now, test_now + 1, refused},
      {"notBefore itself", later, test_now + 1, ""},   {"before notBefore", later, test_now, refused},
  };
  for (const auto& c : cases) EXPECT_EQ(check(band, band.issue(c.knobs), c.now), c.expected) << c.name;
}

// The root anchors after its own end; an ended intermediate does not pass;
// another band's root does not vouch.
TEST(BridgeCertificate, AnchorAndIntermediate) {
  const TestBand expired_root({.root_validity = {test_now - 100 * 86'400, test_now - 86'400}});
  EXPECT_EQ(check(expired_root, expired_root.issue()), "");
  const TestBand expired_middle({.intermediate_validity = {test_now - 100 * 86'400, test_now - 1}});
  EXPECT_EQ(check(expired_middle, expired_middle.issue()), messages::certificate_refused);
  const TestBand band;
  const TestBand other;
  const auto bridge = band.issue();
  auto r = verify_bridge_certificate(other.root(), band.intermediate(), bridge.certificate, bridge.host, test_now);
  EXPECT_EQ(r.error().message, messages::certificate_refused);
}

// The scope's own rules, each with its message.
TEST(BridgeCertificate, ScopeTable) {
  const TestBand band;
  const auto base = [] { return LeafKnobs{}; };
  struct Case {
    const char* name;
    LeafKnobs knobs;
    std::string_view expected;
  };
  auto none = base();
  none.scope_json = "";
  auto wide = base();
  wide.scope_json = R"({"version":256,"namespace":"n","service":"setlist","role":"library","id":")" + none.id + "\"}";
  auto extra = base();
  extra.scope_json = scope_json_of(extra).insert(1, R"("extra":1,)");
  auto twice = base();
  twice.scope_json = scope_json_of(twice).insert(1, R"("role":"library",)");
  auto v2 = base();
  v2.scope_json =
      R"({"version":2,"namespace":"band-namespace","service":"setlist","role":"library","id":")" + v2.id + "\"}";
  auto as_array = base();
  as_array.scope_json = R"([1,"band-namespace","setlist","library",")" + as_array.id + "\"]";
  auto short_array = base();
  short_array.scope_json = R"([1,"band-namespace","setlist","library"])";
  auto admin = base();
  admin.role = "admin";
  auto mix = base();
  mix.service = "mix";
  auto long_ns = base();
  long_ns.namespace_ = std::string(81, 'n');
  auto exact_ns = base();
  exact_ns.namespace_ = std::string(80, 'n');
  auto empty_ns = base();
  empty_ns.namespace_ = "";
  auto not_uuid = base();
  not_uuid.id = "bridge-one";
  const Case cases[] = {
      {"no extension", none, messages::scope_missing},
      {"version 256", wide, messages::scope_invalid},
      {"extra member", extra, messages::scope_invalid},
      {"member twice", twice, messages::scope_invalid},
      {"version 2", v2, messages::bridge_identity_invalid},
      {"array form", as_array, ""},
      {"short array", short_array, messages::scope_invalid},
      {"role admin", admin, messages::bridge_identity_invalid},
      {"service mix", mix, messages::bridge_identity_invalid},
      {"namespace of 81 bytes", long_ns, messages::bridge_identity_invalid},
      {"namespace of 80 bytes", exact_ns, ""},
      {"empty namespace", empty_ns, messages::bridge_identity_invalid},
      {"id no uuid", not_uuid, messages::bridge_identity_invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(check(band, band.issue(c.knobs)), c.expected) << c.name;
}

// The chain takes the name in any case, the scope only byte for byte.
TEST(BridgeCertificate, ScopeIdInOtherCase) {
  const TestBand band;
  LeafKnobs upper;
  upper.id = "0B7E3C1A-5D2F-4E8B-9A61-2F4C8D9E0A13";
  upper.san = "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13.setlist.divadi.local";
  EXPECT_EQ(check(band, band.issue(upper), test_now, *upper.san), messages::bridge_identity_invalid);
}

// Texts that are no PEM, no certificate or no host name.
TEST(BridgeCertificate, InputsThatAreNoCertificates) {
  const TestBand band;
  const auto bridge = band.issue();
  const auto not_cert = "-----BEGIN CERTIFICATE-----\nTWFu\n-----END CERTIFICATE-----\n";
  const auto run = [&](std::string_view root, std::string_view leaf, std::string_view host) {
    auto r = verify_bridge_certificate(root, band.intermediate(), leaf, host, test_now);
    return r ? "" : r.error().message;
  };
  EXPECT_EQ(run("no pem", bridge.certificate, bridge.host), messages::certificate_invalid);
  EXPECT_EQ(run(not_cert, bridge.certificate, bridge.host), messages::authority_invalid);
  EXPECT_EQ(run(band.root(), not_cert, bridge.host), messages::certificate_refused);
  EXPECT_EQ(run(band.root(), bridge.certificate, "not a host!"), messages::bridge_name_invalid);
}

// PEM blocks: line ends, blanks, text before, any label, only the first block.
TEST(CertificatePem, Forms) {
  const std::vector<std::uint8_t> man{'M', 'a', 'n'};
  const std::vector<std::uint8_t> two{'M', 'a'};
  EXPECT_EQ(*parse_certificate_pem("-----BEGIN CERTIFICATE-----\r\nTWFu\r\n-----END CERTIFICATE-----\r\n"), man);
  EXPECT_EQ(*parse_certificate_pem("note\n-----BEGIN X-----\nTW  \t\nFu\n-----END X-----"), man);
  EXPECT_EQ(
      *parse_certificate_pem("-----BEGIN A-----\nTWE=\n-----END A-----\n-----BEGIN B-----\nTWFu\n-----END B-----"),
      two);
  for (const char* bad : {"", "-----BEGIN A-----\nTWFu\n", "-----BEGIN A-----\nTWF\n-----END A-----",
                          "-----BEGIN A-----\n TWFu\n-----END A-----", "-----BEGIN A\nTWFu\n-----END A-----"})
    EXPECT_EQ(parse_certificate_pem(bad).error().message, messages::certificate_invalid) << bad;
}

// The end of a certificate in Unix seconds.
TEST(CertificateExpiry, NotAfter) {
  const TestBand band;
  LeafKnobs knobs;
  knobs.validity.not_after = test_now + 12'345;
  EXPECT_EQ(*certificate_expiry(band.issue(knobs).certificate), static_cast<std::uint64_t>(test_now + 12'345));
  EXPECT_EQ(certificate_expiry("x").error().message, messages::certificate_invalid);
}

}  // namespace
}  // namespace browser_bridge::server
