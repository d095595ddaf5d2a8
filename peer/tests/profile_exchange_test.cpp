/*
 * Sends profile requests through profile_exchange and checks the answer, the entries held in
 * memory, the changed flag and the journal file on disk. A request without a body reads an entry;
 * one with a body merges it into what is held and saves the journal if that made a difference. The
 * namespace and member are given beside the body and must match those inside it. The folder's path
 * comes from the test's name, so fixtures made within one test share it and each new one wipes it.
 */
#include "peer/profile_exchange.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "peer/member_profiles/journal_load.hpp"
#include "peer/tests/member_profiles/profile_fixtures.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

namespace mp = member_profiles;
using core::json::Value;

struct ExchangeFixture : test::PeerFixture {
  ExchangeFixture() {
    auto band = shared->band.lock();
    // The path lies in the "data" folder under the test's own folder, so a test can read the saved
    // journal back or break that folder.
    band->profile_journal.path = (folder / "data" / "peer-member-profiles.json").string();
  }
  // No body means a read, a body means a store. The default namespace and member are those of
  // confirmed_body, so a test passes them only to differ.
  core::Result<Value> exchange(const std::optional<Value>& body, std::string ns = "band-1",
                               std::string member = "anna") {
    return profile_exchange(*shared, ns, member, body);
  }
  std::size_t stored() { return shared->band.lock()->profile_journal.entries.size(); }
};

// Goes through the entry's own writer, so the body has the JSON form in which entries are written.
Value body_of(const mp::Entry& entry) { return Value::parse(mp::entry_json(entry)); }

// The document is the same on each call, so two bodies with equal revision and member are
// identical until a test edits one.
Value confirmed_body(std::uint64_t revision, std::string member = "anna") {
  auto e = mp::test::entry("band-1", std::move(member));
  e.confirmed = mp::Confirmed{revision, mp::test::valid_document()};
  return body_of(e);
}

TEST(ProfileExchange, ReadWithoutStoredEntry) {
  ExchangeFixture f;
  const auto answer = f.exchange(std::nullopt);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, Value::parse(R"({"protocol":"divadi-member-profile-lan-1","namespace":"band-1",)"
                                  R"("member":"anna","confirmed":null,"patches":[]})"));
  // The empty entry is made up for the answer only: a read stores nothing and leaves the flag
  // down.
  EXPECT_EQ(f.stored(), 0u);
  EXPECT_FALSE(f.shared->changed.load());
}

TEST(ProfileExchange, RefusedRequests) {
  struct Case {
    const char* name;
    std::optional<Value> body;
    std::string ns, member, message;
  };
  // Valid but for one unknown member, so the refusal can only come from that member.
  Value extra = confirmed_body(1);
  extra["note"] = 1;
  auto wrong_tag = mp::test::entry();
  wrong_tag.protocol = "divadi-member-profile-lan-2";
  const Case cases[] = {
      {"namespace of 161 bytes", std::nullopt, std::string(161, 'n'), "anna", "Profielidentiteit ongeldig"},
      {"member of spaces", std::nullopt, "band-1", "   ", "Profielidentiteit ongeldig"},
      {"extra member", extra, "band-1", "anna", "Profieljournalinvoer ongeldig"},
      {"not a record", Value("anna"), "band-1", "anna", "Profieljournalinvoer ongeldig"},
      {"member differs by case", confirmed_body(1, "Anna"), "band-1", "anna",
       "Profielidentiteit in verzoek klopt niet"},
      {"wrong protocol tag", body_of(wrong_tag), "band-1", "anna", "Profieljournalbericht ongeldig"},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each case keeps the count and the flag from carrying over.
    ExchangeFixture f;
    const auto answer = f.exchange(c.body, c.ns, c.member);
    ASSERT_FALSE(answer) << c.name;
    EXPECT_EQ(answer.error().message, c.message) << c.name;
    EXPECT_EQ(f.stored(), 0u) << c.name;
    EXPECT_FALSE(f.shared->changed.load()) << c.name;
  }
}

// Stores merge with what is held; a second identical store saves nothing
// but still raises the changed flag. Profile names that other languages
// treat as special stay plain names.
TEST(ProfileExchange, StoreMergesAndSaves) {
  ExchangeFixture f;
  Value body = confirmed_body(3);
  // A reference into body, which is compared with the answer further down, so body must stay alive
  // and unedited until then.
  auto& profiles = body["confirmed"]["data"]["mix_profiles"];
  for (const char* name : {"__proto__", "constructor", "prototype"}) profiles[name] = profiles["Zang"];
  Value no_confirmed = body_of(mp::test::entry());
  no_confirmed.erase("confirmed");

  ASSERT_TRUE(f.exchange(body));
  // Reads the flag and lowers it in one step; otherwise the check after the second store would
  // pass on the first store's flag.
  EXPECT_TRUE(f.shared->changed.exchange(false));
  const std::string path = f.shared->band.lock()->profile_journal.path;
  const auto saved_time = std::filesystem::last_write_time(path);
  // Moved back an hour, so that a second save would show even if the file system keeps coarse
  // times.
  std::filesystem::last_write_time(path, saved_time - std::chrono::hours(1));

  const auto again = f.exchange(no_confirmed);
  ASSERT_TRUE(again) << again.error().message;
  // The second body had no confirmation at all; revision 3 is the one held since the first store.
  EXPECT_EQ((*again)["confirmed"]["revision"], 3);
  EXPECT_EQ((*again)["confirmed"]["data"]["mix_profiles"]["__proto__"], profiles["Zang"]);
  EXPECT_TRUE(f.shared->changed.load());
  EXPECT_EQ(std::filesystem::last_write_time(path), saved_time - std::chrono::hours(1)) << "saved without a change";

  const auto loaded = mp::load_journal((f.folder / "data").string());
  ASSERT_TRUE(loaded) << loaded.error().message;
  ASSERT_EQ(loaded->entries.size(), 1u);
  EXPECT_TRUE(loaded->entries.begin()->second.confirmed->data["mix_profiles"].contains("constructor"));

  // Revision 3 again with other data: the font differs and the three added names are absent.
  // Neither side is newer, so the merge refuses.
  const auto conflict = f.exchange([&] {
    Value other = confirmed_body(3);
    other["confirmed"]["data"]["preferences"]["setlist"]["lyricFont"] = 30;
    return other;
  }());
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().message, "Twee verschillende profielbevestigingen hebben dezelfde revisie");
}

TEST(ProfileExchange, JournalLimitAndFailedSave) {
  ExchangeFixture f;
  // Fills the journal with m0 to m31, which is 32 entries; the next new member, m32, is refused.
  for (int i = 0; i < 32; ++i)
    ASSERT_TRUE(f.exchange(confirmed_body(1, "m" + std::to_string(i)), "band-1", "m" + std::to_string(i)));
  const auto over = f.exchange(confirmed_body(1, "m32"), "band-1", "m32");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Profieljournallimiet bereikt");
  // The limit counts entries, not stores: m5 is already held, so its revision 2 is still taken in
  // a full journal.
  EXPECT_TRUE(f.exchange(confirmed_body(2, "m5"), "band-1", "m5"));
  EXPECT_EQ(f.stored(), 32u);

  // The journal's folder turns into a file: the save fails and a read
  // answers the entry as before.
  ExchangeFixture g;
  // Making g wiped the folder it shares with f, so f is not used from here on.
  ASSERT_TRUE(g.exchange(confirmed_body(1)));
  std::filesystem::remove_all(g.folder / "data");
  std::ofstream(g.folder / "data") << "no folder";
  const auto failed = g.exchange(confirmed_body(2));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Profieljournal niet schrijfbaar");
  // Still revision 1: the merge with revision 2 does not stay in memory when its save fails.
  EXPECT_EQ((*g.exchange(std::nullopt))["confirmed"]["revision"], 1);
}

}  // namespace
}  // namespace peer
