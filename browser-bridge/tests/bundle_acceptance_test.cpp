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
