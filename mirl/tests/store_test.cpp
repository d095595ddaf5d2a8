/*
 * Tests the store of web conversations, which lives in one JSON file and in memory. load_web_store
 * reads the file within fixed bounds, make_state puts a store behind shared, and functions such as
 * add_record and touch_record then change memory and file together. A removed record leaves a
 * tombstone in deleted, so removal depends on room in that list. A fake clock fixes the times,
 * which lets whole files and records be compared.
 */
#include "mirl/web/store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mirl/tests/web_fixture.hpp"
#include "mirl/web/store_changes.hpp"
#include "mirl/web/web_hash.hpp"

namespace {

using mirl::test::conversation_of;
using mirl::test::key_of;
using mirl::web::Store;
using network::test::file_text;

// Binary mode keeps the byte count exact for the size cases; the temporary stream closes at the
// end of the statement, so the text is written out before the test reads the file.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// extra must bring its own leading comma. It can repeat a member already written here, which one
// of the damaged cases uses.
std::string record_text(const std::string& key, const std::string& conversation, const std::string& extra = "") {
  return "\"" + key + "\":{\"conversation\":\"" + conversation + "\",\"created_at\":1,\"last_used\":2" + extra + "}";
}

// Fills all 32 places with last_used 100 + i, except record 7 at 50, which makes it the oldest.
// The tombstones are equal copies, as the tests need their number.
Store full_store(std::size_t tombstones) {
  Store store;
  for (int i = 0; i < 32; ++i)
    store.records[key_of(i)] = {conversation_of(i), 1, static_cast<std::uint64_t>(i == 7 ? 50 : 100 + i), {}, 0};
  for (std::size_t i = 0; i < tombstones; ++i) store.deleted.push_back({key_of(900), conversation_of(900)});
  return store;
}

class MirlWebStore : public ::testing::Test {
 protected:
  // Must stay before path, whose initializer calls folder.file: members are built in the order of
  // their declaration.
  network::test::ScratchFolder folder;
  std::string path = folder.file("mirl-web.json");
  mirl::test::FakeClock clock;
};

TEST_F(MirlWebStore, NoFileIsAnEmptyStoreAndStaysNoFile) {
  const auto store = mirl::web::load_web_store(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(*store, Store{});
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MirlWebStore, RefusedFilesKeepTheirBytes) {
  const std::string good = "{\"records\":{" + record_text(key_of(1), conversation_of(1)) + "},\"deleted\":[]}";
  std::string many = "{\"records\":{";
  // 33 records, one more than the store may hold.
  for (int i = 0; i < 33; ++i) many += (i ? "," : "") + record_text(key_of(i), conversation_of(i));
  many += "},\"deleted\":[]}";
  struct Case {
    std::string text;
    std::string message;
  };
  // The messages tell three kinds apart: too large; readable, but with a value or count that
  // breaks a rule (ongeldig); and JSON that is broken, incomplete, or has a repeated member or a
  // negative time (beschadigd). An empty file is damaged, unlike a missing one, which loads as an
  // empty store. The first case is padded to 262,145 bytes, one over the bound.
  const Case cases[] = {
      {good + std::string(262'144 - good.size() + 1, ' '), "Mirl-webopslag te groot"},
      {many, "Mirl-webopslag ongeldig; origineel bewaard"},
      {"{\"records\":{" + record_text(std::string(64, 'A'), conversation_of(1)) + "},\"deleted\":[]}",
       "Mirl-webopslag ongeldig; origineel bewaard"},
      {"{\"records\":{" + record_text(std::string(63, 'a'), conversation_of(1)) + "},\"deleted\":[]}",
       "Mirl-webopslag ongeldig; origineel bewaard"},
      {"{\"records\":{" + record_text(key_of(1), "0f8fad5bd9cb469fa16570867728950e") + "},\"deleted\":[]}",
       "Mirl-webopslag ongeldig; origineel bewaard"},
      {"{\"records\":{" +
           record_text(key_of(1), conversation_of(1), ",\"issuer_hash\":\"" + std::string(63, 'b') + "\"") +
           "},\"deleted\":[]}",
       "Mirl-webopslag ongeldig; origineel bewaard"},
      {"{\"records\":{},\"deleted\":[{\"key\":\"k\",\"conversation\":\"" + conversation_of(1) + "\"}]}",
       "Mirl-webopslag ongeldig; origineel bewaard"},
      {"{\"records\":{}}", "Mirl-webopslag beschadigd; origineel bewaard"},
      {"{\"records\":{},\"deleted\":[],\"deleted\":[]}", "Mirl-webopslag beschadigd; origineel bewaard"},
      {"{\"records\":{" + record_text(key_of(1), conversation_of(1), ",\"last_used\":3") + "},\"deleted\":[]}",
       "Mirl-webopslag beschadigd; origineel bewaard"},
      {"{\"records\":{" + record_text(key_of(1), conversation_of(1), ",\"grant_expires\":-1") + "},\"deleted\":[]}",
       "Mirl-webopslag beschadigd; origineel bewaard"},
      {good + " x", "Mirl-webopslag beschadigd; origineel bewaard"},
      {"", "Mirl-webopslag beschadigd; origineel bewaard"},
  };
  for (const auto& c : cases) {
    write(path, c.text);
    const auto store = mirl::web::load_web_store(path);
    ASSERT_FALSE(store) << c.text.substr(0, 200);
    EXPECT_EQ(store.error().message, c.message) << c.text.substr(0, 200);
    // Loading must not rewrite or clear a file it refuses, as the messages say that the original
    // is kept.
    EXPECT_EQ(file_text(path), c.text);
  }
  // Exactly 262,144 bytes still load, and trailing spaces are accepted where the x above was not.
  write(path, good + std::string(262'144 - good.size(), ' '));
  EXPECT_TRUE(mirl::web::load_web_store(path));
  // The path exists again, but as a folder; this must give an error and not pass for a missing
  // store.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_EQ(mirl::web::load_web_store(path).error().message, "Mirl-webopslag niet leesbaar");
}

TEST_F(MirlWebStore, OptionalMembersAndUnknownOnesOnTheWayThrough) {
  const auto key = key_of(1);
  const auto other = key_of(2);
  // A record key that comes twice is accepted, unlike a repeated member inside a record. The later
  // record replaces the earlier one whole: its grant_expires of 5 is gone, and 0 is written below.
  write(path, " { \"deleted\" : [ ] , \"x\":1, \"records\" : {" +
                  record_text(key, conversation_of(1), ",\"note\":\"weg\"") + "," +
                  record_text(other, conversation_of(2), ",\"grant_expires\":5") + "," +
                  record_text(other, conversation_of(3)) + "} } ");
  const auto store = mirl::web::load_web_store(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->records.at(key), (mirl::web::Record{conversation_of(1), 1, 2, std::nullopt, 0}));
  EXPECT_EQ(store->records.at(other).conversation, conversation_of(3));  // the later value
  const auto state = mirl::test::make_state(path, clock, *store);
  // Touching one record writes the whole store: key gets the clock's time, other keeps last_used
  // 2, the unknown x and note are dropped, and the optional members are written out with their
  // defaults.
  ASSERT_TRUE(mirl::web::touch_record(*state, key));
  EXPECT_EQ(file_text(path),
            "{\"records\":{\"" + key + "\":{\"conversation\":\"" + conversation_of(1) +
                "\",\"created_at\":1,\"last_used\":1800000000,\"issuer_hash\":null,\"grant_expires\":0},"
                "\"" +
                other + "\":{\"conversation\":\"" + conversation_of(3) +
                "\",\"created_at\":1,\"last_used\":2,\"issuer_hash\":null,\"grant_expires\":0}},"
                "\"deleted\":[]}");
  EXPECT_EQ(*mirl::web::load_web_store(path), state->shared.lock()->store);
}

TEST_F(MirlWebStore, AddingToAFullStoreEvictsTheLeastRecentlyUsed) {
  const auto state = mirl::test::make_state(path, clock, full_store(0));
  // The store is full, so record 7 has to go first and leaves a tombstone, and the size stays at
  // 32. The issuer is kept as a hash, and the clock gives both times.
  ASSERT_TRUE(mirl::web::add_record(*state, key_of(50), conversation_of(50), "issuer", 77));
  const auto store = state->shared.lock()->store;
  EXPECT_EQ(store.records.size(), 32u);
  EXPECT_FALSE(store.records.contains(key_of(7)));
  EXPECT_EQ(store.deleted, (std::vector<mirl::web::Deleted>{{key_of(7), conversation_of(7)}}));
  EXPECT_EQ(store.records.at(key_of(50)),
            (mirl::web::Record{conversation_of(50), 1'800'000'000, 1'800'000'000,
                               std::string("535c6f8eb511f5d966a1b0725df92ebf27514faba945cbbd698e23ac72c41757"), 77}));
  EXPECT_EQ(*mirl::web::load_web_store(path), store);
}

TEST_F(MirlWebStore, EqualAgesEvictTheSmallerKeyAndEvictionGoesInFront) {
  // One tombstone is there beforehand, so that front and back can be told apart.
  auto store = full_store(1);
  store.records[key_of(3)].last_used = 10;
  store.records[key_of(7)].last_used = 10;  // key_of(3) < key_of(7)
  const auto state = mirl::test::make_state(path, clock, store);
  ASSERT_TRUE(mirl::web::evict_oldest_record(*state));
  auto evicted = state->shared.lock()->store;
  EXPECT_EQ(evicted.deleted.front(), (mirl::web::Deleted{key_of(3), conversation_of(3)}));
  // A forgotten record goes to the back of the list, where the evicted one went to the front.
  ASSERT_TRUE(mirl::web::forget_record(*state, key_of(5)));
  EXPECT_EQ(state->shared.lock()->store.deleted.back(), (mirl::web::Deleted{key_of(5), conversation_of(5)}));
  ASSERT_TRUE(mirl::web::evict_oldest_record(*state));  // 30 records now: nothing goes
  EXPECT_EQ(state->shared.lock()->store.records.size(), 30u);
}

TEST_F(MirlWebStore, AFullTombstoneListStopsEveryRemoval) {
  const auto state = mirl::test::make_state(path, clock, full_store(128));
  // A touch adds no tombstone, so it succeeds even with 128 in the list, and it leaves a file to
  // compare with.
  ASSERT_TRUE(mirl::web::touch_record(*state, key_of(1)));
  const auto before = file_text(path);
  // Each of these calls has to remove a record; adding fails as well, because the full store needs
  // an eviction first.
  for (const auto& failed : {mirl::web::add_record(*state, key_of(50), conversation_of(50), "i", 0),
                             mirl::web::evict_oldest_record(*state), mirl::web::forget_record(*state, key_of(1))})
    EXPECT_EQ(failed.error().message, "Mirl-onderhoud wacht op internet");
  EXPECT_EQ(file_text(path), before);
  EXPECT_EQ(state->shared.lock()->store.records.size(), 32u);
}

TEST_F(MirlWebStore, EveryChangeWritesAndAFailedWriteChangesNothing) {
  const auto state = mirl::test::make_state(path, clock);
  ASSERT_TRUE(mirl::web::forget_record(*state, key_of(1)));  // unknown key: written all the same
  EXPECT_EQ(file_text(path), "{\"records\":{},\"deleted\":[]}");
  // Nothing here creates the folder gone, so the write fails, and the new record must not stay in
  // memory either.
  const auto lost = mirl::test::make_state(folder.file("gone/mirl-web.json"), clock);
  EXPECT_EQ(mirl::web::add_record(*lost, key_of(1), conversation_of(1), "i", 0).error().message,
            "Mirl-webopslag niet beschikbaar");
  EXPECT_TRUE(lost->shared.lock()->store.records.empty());
  // A folder in the place of mirl-web.new makes the save fail; x inside it keeps it from being
  // removed as an empty folder.
  std::filesystem::create_directory(folder.file("mirl-web.new"));
  std::filesystem::create_directory(folder.file("mirl-web.new/x"));
  EXPECT_FALSE(mirl::web::add_record(*state, key_of(1), conversation_of(1), "i", 0));
  EXPECT_TRUE(state->shared.lock()->store.records.empty());
}

TEST_F(MirlWebStore, PruningForgetsGrantsThatExpired) {
  Store store;
  // A grant_expires of 0 means no expiry. A grant that ends at the current second has expired, one
  // that ends a second later has not.
  store.records[key_of(1)] = {conversation_of(1), 1, 1, {}, 0};
  store.records[key_of(2)] = {conversation_of(2), 1, 1, {}, clock.unix_seconds};
  store.records[key_of(3)] = {conversation_of(3), 1, 1, {}, clock.unix_seconds + 1};
  const auto state = mirl::test::make_state(path, clock, store);
  mirl::web::prune_expired_records(*state);
  const auto pruned = state->shared.lock()->store;
  EXPECT_EQ(pruned.records.size(), 2u);
  EXPECT_FALSE(pruned.records.contains(key_of(2)));
  EXPECT_EQ(pruned.deleted, (std::vector<mirl::web::Deleted>{{key_of(2), conversation_of(2)}}));
}

TEST(MirlWebHash, RequesterKeysOfGrants) {
  EXPECT_EQ(mirl::web::web_hash("issuer-1", "grant-1"),
            "a5f6d5fa4d110d3cf488bd968ae4628cd95090c365a773073e0d4d60af166db8");
  EXPECT_NE(mirl::web::web_hash("grant-1", "issuer-1"), mirl::web::web_hash("issuer-1", "grant-1"));
  // Both pairs join to issuer-1grant-1, so the hash has to keep the border between its two parts.
  EXPECT_NE(mirl::web::web_hash("issuer-1g", "rant-1"), mirl::web::web_hash("issuer-1", "grant-1"));
}

}  // namespace
