#include "browser-bridge/server/bundle_acceptance.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/tests/test_pki.hpp"
#include "browser-bridge/tests/valid_bundle.hpp"
#include "core/crypto/sha256.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;
using testing::TestBand;
using testing::TestBridge;

using testing::bundle_for;

Identity identity_of(const TestBridge& bridge) { return testing::bare_identity(bridge); }

std::string accept(Identity& identity, Bundle bundle, std::uint64_t now = test_now) {
  const auto before = identity;
  auto r = accept_bundle(identity, bundle, now);
  if (r) {
    EXPECT_EQ(identity.bundle, bundle);
    return "";
  }
  EXPECT_EQ(identity, before) << "a refusal changed the identity";
  return r.error().message;
}

// A root made once with openssl, and its fingerprint as
// `openssl x509 -outform der | sha256sum` gives it.
constexpr const char* known_root = R"(-----BEGIN CERTIFICATE-----
MIIBjDCCATGgAwIBAgIUZPz4WAjgz7NJEpuRc6jlzOxbW6gwCgYIKoZIzj0EAwIw
GjEYMBYGA1UEAwwPS25vd24gYmFuZCByb290MCAXDTI2MTIxNjE3MTQ0NloYDzIx
MjYxMTIyMTcxNDQ2WjAaMRgwFgYDVQQDDA9Lbm93biBiYW5kIHJvb3QwWTATBgcq
hkjOPQIBBggqhkjOPQMBBwNCAAQazURXpOCoRdn0h7xLoV9ZnoF90NwikYPtqaSs
6nGZE/vwBn0UU2nBJZ474yW29r/9X2NDzN4gFyowdJLbPcQso1MwUTAdBgNVHQ4E
FgQUf1txM5tE8/haBouBIT95tTMVun8wHwYDVR0jBBgwFoAUf1txM5tE8/haBouB
IT95tTMVun8wDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEAn1xf
tscR3nk2sN3eLNgRMQOWjTLUt8LLsaT2504eVaACIQCnU1GHzoO1Jm2JesFqiX5w
EYhsPXF6Afbs6FcLtb+7kA==
-----END CERTIFICATE-----
)";
constexpr const char* known_root_hash = "ea7339912ec5db0ca201f692a51ac73847458e880d802e3ae88f16b17336c1cb";

// The fixture and the acceptance agree with the known fingerprint: a bundle
// naming it passes the installation check and fails only at the chain
// (its leaf is of another band); the hex of the DER itself is refused.
TEST(BundleAcceptance, RootHashKnownAnswer) {
  EXPECT_EQ(testing::root_hash_of(known_root), known_root_hash);
  const TestBand band;
  const auto bridge = band.issue();
  auto bundle = bundle_for(band, bridge);
  bundle.root = known_root;
  bundle.root_hash = known_root_hash;
  bundle.profile_url = profile_path(known_root_hash);
  auto identity = identity_of(bridge);
  const auto at_chain = accept(identity, bundle);
  EXPECT_NE(at_chain, "");
  EXPECT_NE(at_chain, messages::other_installation);

  const auto der = *parse_certificate_pem(known_root);
  bundle.root_hash = core::crypto::to_hex(der);
  bundle.profile_url = profile_path(bundle.root_hash);
  EXPECT_EQ(accept(identity, bundle), messages::other_installation);
}

// Each member that ties a bundle to this installation, its band and its key.
TEST(BundleAcceptance, RefusalTable) {
  const TestBand band;
  const auto bridge = band.issue();
  testing::LeafKnobs same_id;
  same_id.id = bridge.id;
  const auto other_key = band.issue(same_id);  // each test leaf has a key of its own
  const auto other = std::string(messages::other_installation);
  const auto not_own = std::string(messages::not_own_certificate);
  struct Case {
    const char* name;
    std::function<void(Bundle&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"valid", [](Bundle&) {}, ""},
      {"other protocol", [](Bundle& b) { b.protocol = "divadi-browser-tls-2"; }, other},
      {"other id, before any certificate is read",
       [](Bundle& b) {
         b.id = "1b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13";
         b.root = b.certificate = "no certificate";
       },
       other},
      {"other service", [](Bundle& b) { b.service = "mix"; }, other},
      {"other host name", [](Bundle& b) { b.hostname = "x.setlist.divadi.local"; }, other},
      {"root unreadable", [](Bundle& b) { b.root = "no certificate"; }, std::string(messages::certificate_invalid)},
      {"root hash in upper case",
       [](Bundle& b) {
         for (auto& c : b.root_hash) c = static_cast<char>(std::toupper(c));
         b.profile_url = profile_path(b.root_hash);
       },
       other},
      {"profile address with scheme and host", [](Bundle& b) { b.profile_url = "https://divadi.nl" + b.profile_url; },
       other},
      {"expiry with 999 ms more", [](Bundle& b) { b.expires_at += 999; }, ""},
      {"expiry a second later", [](Bundle& b) { b.expires_at += 1000; },
       std::string(messages::certificate_duration_wrong)},
      {"leaf of another key",
       [&](Bundle& b) {
         b.certificate = other_key.certificate;
         b.expires_at = *certificate_expiry(b.certificate) * 1000;
       },
       not_own},
      {"role the leaf does not carry", [](Bundle& b) { b.role = "admin"; }, not_own},
      {"namespace the leaf does not carry", [](Bundle& b) { b.namespace_ = "other-band"; }, not_own},
  };
  for (const auto& c : cases) {
    auto bundle = bundle_for(band, bridge);
    c.change(bundle);
    auto identity = identity_of(bridge);
    EXPECT_EQ(accept(identity, bundle), c.expected) << c.name;
  }
}

// The chain is checked at the time given: a leaf past its end is refused
// with the chain check's own message.
TEST(BundleAcceptance, ChainAtTheGivenTime) {
  const TestBand band;
  const auto bridge = band.issue();
  const auto end = *certificate_expiry(bridge.certificate);
  auto identity = identity_of(bridge);
  EXPECT_EQ(accept(identity, bundle_for(band, bridge), end + 1), messages::certificate_refused);
  EXPECT_EQ(accept(identity, bundle_for(band, bridge), end), "");
}

// Once a band root is pinned, only the same root, namespace and role pass:
// a renewal and the held bundle itself do, a valid chain with another role
// does not.
TEST(BundleAcceptance, PinnedTrust) {
  const TestBand band;
  const auto bridge = band.issue();
  auto identity = identity_of(bridge);
  ASSERT_EQ(accept(identity, bundle_for(band, bridge)), "");

  EXPECT_EQ(accept(identity, *identity.bundle), "");
  // Another leaf of the same band gets past the pin; only its key (each
  // test leaf has its own) stops it.
  testing::LeafKnobs renewal;
  renewal.id = bridge.id;
  renewal.validity.not_after = test_now + 60 * 86'400;
  EXPECT_EQ(accept(identity, bundle_for(band, band.issue(renewal))), messages::not_own_certificate);

  // Leaves carry only the role "library", so the held bundle is the one
  // that differs here.
  auto held_other_role = identity;
  held_other_role.bundle->role = "admin";
  EXPECT_EQ(accept(held_other_role, bundle_for(band, bridge)), messages::band_trust_pinned);
  auto held_other_namespace = identity;
  held_other_namespace.bundle->namespace_ = "other-band";
  EXPECT_EQ(accept(held_other_namespace, bundle_for(band, bridge)), messages::band_trust_pinned);

  const TestBand other_band;
  testing::LeafKnobs same_id;
  same_id.id = bridge.id;
  EXPECT_EQ(accept(identity, bundle_for(other_band, other_band.issue(same_id))), messages::band_trust_pinned);
}

}  // namespace
}  // namespace browser_bridge::server
