/*
 * Feeds lists of signed withdrawals to merge_revocations and watches the three places a merge can
 * change: the live configuration, its file and the app behind the hooks. A list is taken as a
 * whole or refused as a whole. Entries come from a second bridge issued by the same band, so their
 * chain holds unless a test spoils it. The clock stands still at test_now, which makes the time
 * limits exact to the second.
 */
#include "browser-bridge/server/revocation_merge.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/running_bridge.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

constexpr const char* other_id = "3c9d7e2f-1a4b-4c6d-8e0f-5a6b7c8d9e01";

// Gives a valid UUID for each number, such as 00000000-0000-4000-8000-000000000001 for 1. The
// buffer holds its 36 characters and the closing null.
std::string grant_id(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// The order of the members matters: other is issued by the band inside running, so running must be
// built first. The constructor saves the configuration once, so that file() has a text to compare
// with before the first merge.
struct Merge : ::testing::Test {
  testing::RunningBridge running;
  std::shared_ptr<testing::FakeHooks> hooks = std::make_shared<testing::FakeHooks>();
  testing::TestBridge other = running.band.issue(testing::LeafKnobs{.id = other_id});

  Merge() {
    running.shared.hooks = hooks;
    running.shared.clock = [] { return std::uint64_t(test_now); };
    auto config = running.config();
    EXPECT_TRUE(save_config(running.shared.path, config, test_now));
  }

  // Signs last, when the other fields are filled in, because the message is built from the record.
  // A test that needs a broken entry changes the result afterwards.
  Revocation signed_by(const testing::TestBridge& issuer, const std::string& id, std::uint64_t at = test_now) {
    Revocation r{id, issuer.id, at, "", issuer.certificate, running.band.intermediate()};
    r.signature = *sign_with_bridge_key(issuer.key, revocation_message(r));
    return r;
  }
  // An empty text means success, otherwise it is the message of the refusal.
  std::string merge(std::vector<Revocation> list) {
    auto r = merge_revocations(running.shared, std::move(list));
    return r ? "" : r.error().message;
  }
  std::string file() { return testing::ScratchFolder::read(running.shared.path); }
};

// A good list is added, saved and told to the app, every entry in order.
TEST_F(Merge, AddsSavesAndTells) {
  // The first entry is put into the live state only, so finding both in the file afterwards shows
  // that the whole list is written, not just the addition.
  auto stored = running.config();
  stored.revoked = {signed_by(other, grant_id(1))};
  *running.shared.state.lock() = stored;
  // The same withdrawal sent twice in one list is stored once.
  EXPECT_EQ(merge({signed_by(other, grant_id(2)), signed_by(other, grant_id(2))}), "");
  const auto live = running.config();
  ASSERT_EQ(live.revoked.size(), 2u);
  EXPECT_EQ(live.revoked[1].id, grant_id(2));
  EXPECT_EQ(*config_from_text(file()), live);
  // The app hears of the entry that was already stored as well as the new one, as pairs of issuer
  // and grant.
  EXPECT_EQ(hooks->forgotten,
            (std::vector<std::pair<std::string, std::string>>{{other_id, grant_id(1)}, {other_id, grant_id(2)}}));
}

// One bad entry among good ones: nothing of the list is added, the file
// and the app hear nothing.
TEST_F(Merge, RefusalTable) {
  const auto invalid = std::string(messages::revocation_invalid);
  // Same id and same band as the good signer, so that only the namespace can cause the refusal.
  testing::LeafKnobs other_namespace{.id = other_id, .namespace_ = "other-band"};
  const auto foreign = running.band.issue(other_namespace);
  struct Case {
    const char* name;
    std::function<Revocation()> entry;
    std::string expected;
  };
  const Case cases[] = {
      {"at now + 300", [&] { return signed_by(other, grant_id(9), test_now + 300); }, ""},
      {"at now + 301", [&] { return signed_by(other, grant_id(9), test_now + 301); }, invalid},
      {"at 0", [&] { return signed_by(other, grant_id(9), 0); }, invalid},
      {"id no UUID", [&] { return signed_by(other, "grant-9"); }, invalid},
      {"certificate of 8,193 bytes",
       [&] {
         // Line breaks added at the end leave the certificate readable, so length alone decides:
         // 8,192 bytes pass and 8,193 do not. They are added after signing, and the accepted case
         // shows that the signature does not cover them.
         auto r = signed_by(other, grant_id(9));
         r.certificate.append(8'193 - r.certificate.size(), '\n');
         return r;
       },
       invalid},
      {"certificate of 8,192 bytes",
       [&] {
         auto r = signed_by(other, grant_id(9));
         r.certificate.append(8'192 - r.certificate.size(), '\n');
         return r;
       },
       ""},
      {"signature broken",
       [&] {
         auto r = signed_by(other, grant_id(9));
         r.at += 1;
         return r;
       },
       std::string(messages::signature_wrong)},
      {"signer's rights of another namespace", [&] { return signed_by(foreign, grant_id(9)); },
       std::string(messages::revocation_other_band)},
      {"issuer other than the signer",
       [&] {
         // The refusal names the certificate, not the signature, although the issuer is changed
         // after signing.
         auto r = signed_by(other, grant_id(9));
         r.issuer = running.bridge.id;
         return r;
       },
       std::string(messages::certificate_refused)},
  };
  for (const auto& c : cases) {
    // The state is put back after each case. Otherwise an accepted case would leave its entries
    // stored, and later cases with the same grant ids would be skipped as known instead of
    // checked.
    const auto before = running.config();
    const auto text = file();
    hooks->forgotten.clear();
    // The good entry comes first, so a merge that added entries as it went would leave it behind
    // when the second is refused.
    const auto result = merge({signed_by(other, grant_id(8)), c.entry()});
    EXPECT_EQ(result, c.expected) << c.name;
    if (!c.expected.empty()) {
      EXPECT_EQ(running.config(), before) << c.name;
      EXPECT_EQ(file(), text) << c.name;
      EXPECT_TRUE(hooks->forgotten.empty()) << c.name;
    }
    *running.shared.state.lock() = before;
  }
}

// The signer's chain is checked when it withdrew, not now: a withdrawal
// outlives its signer's certificate, but one signed after the certificate
// ended does not pass; one too old to matter is skipped.
TEST_F(Merge, ChainAtTheWithdrawal) {
  // The certificate ended 3,600 seconds ago. A withdrawal from 7,200 seconds ago falls within its
  // validity and passes; one from 1,800 seconds ago comes after its end and is refused.
  testing::LeafKnobs ended{.id = other_id};
  ended.validity = {test_now - 86'400, test_now - 3600};
  const auto expired = running.band.issue(ended);
  EXPECT_EQ(merge({signed_by(expired, grant_id(1), test_now - 7200)}), "");
  EXPECT_EQ(merge({signed_by(expired, grant_id(2), test_now - 1800)}), messages::certificate_refused);

  const auto text = file();
  hooks->forgotten.clear();
  // One second past the time withdrawals are kept: the merge succeeds, but there is nothing to
  // write or tell.
  EXPECT_EQ(merge({signed_by(other, grant_id(3), test_now - revocation_kept - 1)}), "");
  EXPECT_EQ(file(), text);
  EXPECT_TRUE(hooks->forgotten.empty());
}

// An entry already stored is skipped untested and causes no write; an
// empty list changes nothing.
TEST_F(Merge, KnownEntriesAndEmptyLists) {
  // The entry is in the live state but not in the file, so a needless write would show as a
  // changed text.
  auto stored = running.config();
  stored.revoked = {signed_by(other, grant_id(1))};
  *running.shared.state.lock() = stored;
  auto broken = stored.revoked[0];
  // With this signature a check would fail, so success shows that the known entry was passed over
  // first.
  broken.signature = "AAAA";
  const auto text = file();
  EXPECT_EQ(merge({broken}), "");
  EXPECT_EQ(merge({}), "");
  EXPECT_EQ(file(), text);
  EXPECT_TRUE(hooks->forgotten.empty());
}

// 512 entries are checked; 513 are refused before any check; the stored
// list never grows past 512.
TEST_F(Merge, Limits) {
  std::vector<Revocation> list;
  // The list is one too long by count alone. Without its last entry it fills the empty store
  // exactly, and the next new entry meets a different message, that of a full history.
  for (int i = 0; i < 513; ++i) list.push_back(signed_by(other, grant_id(i)));
  EXPECT_EQ(merge(list), messages::too_many_revocations);
  list.pop_back();
  EXPECT_EQ(merge(list), "");
  EXPECT_EQ(running.config().revoked.size(), 512u);
  EXPECT_EQ(merge({signed_by(other, grant_id(600))}), messages::revocation_history_full);
  EXPECT_EQ(running.config().revoked.size(), 512u);
}

}  // namespace
}  // namespace browser_bridge::server
