/*
 * Checks the member profile cache on disk through its read and write functions and by looking at
 * the raw file. Each test works in an empty folder of its own, writes small documents that differ
 * in member, namespace or revision, and reads them back. An entry is found by four things
 * together: the token, the road it came by ("native" or a ticket's key), the namespace and the
 * member. The later tests cover the limits: names, file size, number of entries, damaged files and
 * two writers at once.
 */
#include "app/member_profile/profile_cache.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"

namespace app::member_profile {
namespace {

using browser_bridge::server::LocalAccess;
using core::json::Value;

// The two tokens differ only in their last 64 characters, so telling them apart depends on the
// whole text.
const std::string token = "divadi_token1_" + std::string(64, 'c');
const std::string other_token = "divadi_token1_" + std::string(64, 'd');

// Member and namespace decide the entry's key; the revision does not, so it shows which of several
// writes a read found.
Value document(const std::string& member, const std::string& namespace_name = "band-ns", int revision = 1) {
  return {{"protocol", "divadi-member-profile-1"},
          {"member", member},
          {"namespace", namespace_name},
          {"revision", revision},
          {"data", Value::object()}};
}

// The claims carry the two ids that ticket_key is built from, the one beginning 0b7e first and the
// one beginning 7a2d after it. Change them here and there together, or the ticket reads find
// nothing.
LocalAccess ticket() {
  LocalAccess t;
  t.payload = browser_bridge::server::local_claims_text(
      {1, "7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071", "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", "setlist", "library", false,
       "band-ns", "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13", 1, 2});
  return t;
}
const std::string ticket_key = "local:0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13:7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071";

class ProfileCache : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "divadi-profile-cache-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run may have left if it stopped before TearDown. The test's name in
    // the path keeps the tests out of each other's folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A missing file gives an empty text, not an error.
  std::string file_text() const {
    std::ifstream in(folder + "/member-profiles-cache.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // cache reads it.
  void put_file(const std::string& text) const { std::ofstream(folder + "/member-profiles-cache.json") << text; }
  Value documents() const { return Value::parse(file_text())["documents"]; }
  // The namespace is fixed to "band-ns"; tests for another one call read_profile_cache()
  // themselves.
  std::optional<Value> read(const std::string& member, const std::string& key = "native",
                            const std::string& with_token = token) const {
    return read_profile_cache(folder, with_token, member, "band-ns", key);
  }

  std::string folder;
};

// The first write makes the file: compact, sorted, NUL bytes escaped, the
// token only as its digest; a read finds the document again.
TEST_F(ProfileCache, FirstWriteMakesTheFile) {
  EXPECT_EQ(read("Anna"), std::nullopt);
  write_profile_cache(folder, token, std::nullopt, document("Anna"));
  const auto digest = core::crypto::sha256_hex(token);
  EXPECT_EQ(file_text(), R"({"documents":{")" + digest + R"(\u0000native\u0000band-ns\u0000Anna":)" +
                             document("Anna").dump() + R"(},"version":1})");
  EXPECT_EQ(file_text().find(token), std::string::npos);
  EXPECT_EQ(read("Anna"), document("Anna"));
  // Nothing may be left of the group's permissions.
  EXPECT_EQ(
      std::filesystem::status(folder + "/member-profiles-cache.json").permissions() & std::filesystem::perms::group_all,
      std::filesystem::perms::none);
  // The write must leave no helper file behind next to the cache.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "member-profiles-cache.json");
}

// Keys keep links, tickets and the native road apart.
TEST_F(ProfileCache, KeysSeparateLinksAndRoads) {
  write_profile_cache(folder, token, std::nullopt, document("Anna", "band-ns", 1));
  // Same token, namespace and member as the line above: only the ticket sets this key apart, and
  // without it revision 2 would replace revision 1.
  write_profile_cache(folder, token, ticket(), document("Anna", "band-ns", 2));
  EXPECT_EQ(read("Anna")->at("revision"), 1);
  EXPECT_EQ(read("Anna", ticket_key)->at("revision"), 2);
  EXPECT_EQ(read("Anna", "native", other_token), std::nullopt);
  EXPECT_EQ(read_profile_cache(folder, token, "Anna", "other-ns", "native"), std::nullopt);
  EXPECT_EQ(documents().size(), 2u);
}

// An empty member finds the smallest key of a roster member in the namespace.
TEST_F(ProfileCache, EmptyMemberTakesTheFirstRosterMember) {
  // Written in falling order, so that "Bram" can only come from comparing keys, not from the order
  // of writing. "Anna" would sort first but came by the native road, which the ticket's search
  // must skip.
  write_profile_cache(folder, token, ticket(), document("Sanne"));
  write_profile_cache(folder, token, ticket(), document("Piet"));
  write_profile_cache(folder, token, ticket(), document("Bram"));
  write_profile_cache(folder, token, std::nullopt, document("Anna"));
  EXPECT_EQ(read("", ticket_key)->at("member"), "Bram");
  write_profile_cache(folder, token, ticket(), document("Anna", "band-ns-2"));
  EXPECT_EQ(read_profile_cache(folder, token, "", "band-ns-2", ticket_key)->at("member"), "Anna");
  EXPECT_EQ(read("", "local:x:y"), std::nullopt);
}

// What is not written: no texts to key by, empty or overlong names.
TEST_F(ProfileCache, UnkeyableDocumentsAreNotWritten) {
  auto no_member = document("Anna");
  no_member.erase("member");
  // In turn: no member, an empty one, one of 161 characters, an empty namespace, and a value that
  // is no object.
  for (const auto& d : {no_member, document(""), document(std::string(161, 'm')), document("Anna", ""), Value::array()})
    write_profile_cache(folder, token, std::nullopt, d);
  EXPECT_FALSE(std::filesystem::exists(folder + "/member-profiles-cache.json"));
  // 160 characters is the longest name that still gets a key; 161 gives none.
  EXPECT_EQ(cache_entry_key(token, "band-ns", std::string(160, 'm'), "native").has_value(), true);
  EXPECT_EQ(cache_entry_key(token, std::string(161, 'n'), "Anna", "native"), std::nullopt);
}

// A foreign, damaged or oversized file reads as nothing and is replaced.
TEST_F(ProfileCache, ForeignFilesAreReplaced) {
  // The bad files hold a proper entry for Bram, so a read that skipped the checks would find it
  // and fail the test.
  const auto key = *cache_entry_key(token, "band-ns", "Bram", "native");
  const Value old_documents{{key, document("Bram")}};
  std::string oversized = Value{{"documents", old_documents}, {"version", 1}, {"pad", ""}}.dump();
  // The 7 is the length of "pad":" with its quotes, so the filler lands inside the empty text and
  // the file stays valid JSON of exactly 614,401 bytes. Only its size can be the reason to refuse
  // it.
  oversized.insert(oversized.find("\"pad\":\"") + 7, 614'401 - oversized.size(), 'p');
  ASSERT_EQ(oversized.size(), 614'401u);
  // In turn: another version, documents that are no object, text cut short, too many bytes, and a
  // byte order mark before otherwise good JSON.
  for (const auto& text : {Value{{"documents", old_documents}, {"version", 2}}.dump(),
                           Value{{"documents", Value::array()}, {"version", 1}}.dump(), std::string("{\"documents\":"),
                           oversized, "\xEF\xBB\xBF" + Value{{"documents", old_documents}, {"version", 1}}.dump()}) {
    put_file(text);
    EXPECT_EQ(read("Bram"), std::nullopt) << text.substr(0, 80);
    write_profile_cache(folder, token, std::nullopt, document("Anna"));
    // One entry and not two: nothing of the bad file is merged in.
    EXPECT_EQ(documents().size(), 1u);
    EXPECT_EQ(read("Anna"), document("Anna"));
  }
  // The counterpart: a valid file keeps its unknown member and its old entry, and Anna's is added
  // to make two.
  put_file(Value{{"documents", old_documents}, {"version", 1}, {"kept", true}}.dump());
  write_profile_cache(folder, token, std::nullopt, document("Anna"));
  EXPECT_EQ(Value::parse(file_text())["kept"], true);
  EXPECT_EQ(documents().size(), 2u);
}

// Past 32 entries the smallest key goes, even when it is the new one.
TEST_F(ProfileCache, EvictionDropsTheSmallestKey) {
  Value full = Value::object();
  for (int i = 0; i < 32; ++i) {
    // The names run from ns-10 to ns-41; two digits throughout make the order as text the same as
    // the order by number.
    const auto namespace_name = "ns-" + std::to_string(10 + i);
    full[*cache_entry_key(token, namespace_name, "Anna", "native")] = document("Anna", namespace_name);
  }
  put_file(Value{{"documents", full}, {"version", 1}}.dump());

  // ns-00 is the 33rd entry and sorts below ns-10, so it is dropped itself and the file's entries
  // stay the same.
  write_profile_cache(folder, token, std::nullopt, document("Anna", "ns-00"));
  EXPECT_EQ(documents(), full);

  write_profile_cache(folder, token, std::nullopt, document("Anna", "ns-99"));
  auto expected = full;
  // The object is sorted by key, so its first entry is the smallest, ns-10, which has to make way
  // for ns-99.
  expected.erase(expected.begin());
  expected[*cache_entry_key(token, "ns-99", "Anna", "native")] = document("Anna", "ns-99");
  EXPECT_EQ(documents(), expected);
}

// Two writers at once both land.
TEST_F(ProfileCache, TwoWritersBothLand) {
  // Repeated to give the two threads more chances to overlap. The revision rises each round, so an
  // entry lost to the other writer shows up as the previous round's number.
  for (int round = 0; round < 20; ++round) {
    const auto revision = round + 1;
    std::thread first([&] { write_profile_cache(folder, token, std::nullopt, document("Anna", "band-ns", revision)); });
    std::thread second([&] { write_profile_cache(folder, token, ticket(), document("Bram", "band-ns", revision)); });
    // Both threads use the loop's revision by reference, so they must end before the round does,
    // and before the reads.
    first.join();
    second.join();
    EXPECT_EQ(read("Anna")->at("revision"), revision);
    EXPECT_EQ(read("Bram", ticket_key)->at("revision"), revision);
  }
}

// A write whose file would pass the size limit writes nothing: the old
// file stays as it was.
TEST_F(ProfileCache, AnOversizedWriteKeepsTheOldFile) {
  write_profile_cache(folder, token, std::nullopt, document("Anna"));
  const auto before = file_text();
  auto huge = document("Bram");
  // The filler alone is 614,400 characters, so with the keys and braces around it the file is sure
  // to be over the limit.
  huge["data"] = {{"x", std::string(614'400, 'x')}};
  write_profile_cache(folder, token, std::nullopt, huge);
  EXPECT_EQ(file_text(), before);
}

}  // namespace
}  // namespace app::member_profile
