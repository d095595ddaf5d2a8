/*
 * Checks how a bridge's news about its grants prunes the stored conversation records. The fixture
 * seeds a store with records of two bridges, one of them without an issuer hash, and the tests
 * look them up again by the hash of issuer and grant id.
 */
#include "mirl/web/grant_records.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/crypto/sha256.hpp"
#include "mirl/tests/web_fixture.hpp"
#include "mirl/web/web_hash.hpp"

namespace {

using mirl::test::conversation_of;
using mirl::web::web_hash;

class MirlGrantRecords : public ::testing::Test {
 protected:
  network::test::ScratchFolder folder;
  std::string path = folder.file("mirl-web.json");
  mirl::test::FakeClock clock;
  // Needs `path` and `clock`, and `path` needs `folder`, so the order of these members matters.
  // Seeding happens in memory and leaves no file behind.
  std::shared_ptr<mirl::web::WebAssistantState> state = mirl::test::make_state(path, clock, [] {
    mirl::web::Store store;
    const auto bridge = core::crypto::sha256_hex("bridge-1");
    store.records[web_hash("bridge-1", "g1")] = {conversation_of(1), 1, 1, bridge, 0};
    store.records[web_hash("bridge-1", "g2")] = {conversation_of(2), 1, 1, bridge, 0};
    store.records[web_hash("bridge-1", "g3")] = {conversation_of(3), 1, 1, std::nullopt, 0};
    store.records[web_hash("bridge-2", "g4")] = {conversation_of(4), 1, 1, core::crypto::sha256_hex("bridge-2"), 0};
    return store;
  }());

  bool has(const std::string& issuer, const std::string& id) {
    return state->shared.lock()->store.records.contains(web_hash(issuer, id));
  }
};

TEST_F(MirlGrantRecords, OnlyTheValidGrantsOfTheIssuerKeepTheirRecords) {
  // The list names what stays; g2 given twice does no harm.
  mirl::web::grants_active(*state, "bridge-1", {"g2", "g2"});
  EXPECT_FALSE(has("bridge-1", "g1"));
  EXPECT_TRUE(has("bridge-1", "g2"));
  EXPECT_TRUE(has("bridge-1", "g3"));  // no issuer hash
  EXPECT_TRUE(has("bridge-2", "g4"));
  // An empty list means that no grant is valid, not that nothing is known.
  mirl::web::grants_active(*state, "bridge-1", {});
  EXPECT_FALSE(has("bridge-1", "g2"));
  EXPECT_TRUE(has("bridge-1", "g3"));
  // One entry each for g1 and g2, the two records removed.
  EXPECT_EQ(state->shared.lock()->store.deleted.size(), 2u);
}

TEST_F(MirlGrantRecords, ARevokedGrantLosesItsRecordAndAnUnknownOneWritesNothing) {
  // The grant id g1 exists under bridge-1, but the key covers the issuer too, so nothing matches
  // and no file appears.
  mirl::web::grant_revoked(*state, "bridge-9", "g1");
  EXPECT_FALSE(std::filesystem::exists(path));
  mirl::web::grant_revoked(*state, "bridge-2", "g4");
  EXPECT_FALSE(has("bridge-2", "g4"));
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
