/*
 * Pins the JSON text of two peer messages: a frame that carries journal entries and a small digest
 * frame that names a device and a SHA-256. Entries go through journal_frame and write_frame, and
 * the resulting text is what journal_digest hashes, so a change of one byte in the writer changes
 * the digest. Reading is tested apart from checking: the readers decide on shape alone, and
 * digest_frame_valid then judges protocol, device and digest.
 */
#include "peer/member_profiles/frames.hpp"

#include <string>

#include <gtest/gtest.h>

#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

const std::string device = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";

// The digest two devices compare covers these exact bytes.
TEST(MemberProfileFrames, WrittenFormAndDigest) {
  const std::string empty = write_frame(journal_frame({}));
  EXPECT_EQ(empty, R"({"protocol":1,"entries":[]})");
  EXPECT_EQ(journal_digest(empty), "3ab0d8159a63359850cbc888dc5d3d5bf41937ca797ff51d66dc0203eef23ab5");

  Entries entries;
  // Inserted as b, a but written as a, b, because the text follows the key order of the map. The
  // quote and the backslash are escaped, while byte 0x7f goes out raw.
  for (const auto& e : {test::entry("b", "x"), test::entry("a", "q\"\\\x7f")}) entries.emplace(key_of(e), e);
  EXPECT_EQ(write_frame(journal_frame(entries)),
            R"({"protocol":1,"entries":[{"protocol":"divadi-member-profile-lan-1","namespace":"a","member":"q\"\\)"
            "\x7f"
            R"(","confirmed":null,"patches":[]},{"protocol":"divadi-member-profile-lan-1","namespace":"b",)"
            R"("member":"x","confirmed":null,"patches":[]}]})");
  // The writer does not check its input: "ab" is written although digest_frame_valid wants 64
  // digits.
  EXPECT_EQ(write_digest_frame({1, device, "ab"}),
            R"({"protocol":1,"peer_id":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff","sha256":"ab"})");

  // What is read back writes the same text, so the receiver's digest of it
  // matches the sender's.
  const auto text = write_frame(journal_frame(entries));
  const auto back = read_frame(text);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(write_frame(*back), text);

  Frame big;
  // The member name alone fills the whole allowance, so the JSON around it must push the text over
  // the limit.
  Entry e = test::entry("n", std::string(max_frame_bytes, 'm'));
  big.entries.push_back(e);
  const auto refused = encode_journal(big);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Profieljournalpeerbericht te groot");
}

TEST(MemberProfileFrames, Reading) {
  const std::string digest(64, 'a');
  struct Case {
    const char* name;
    std::string text;
    bool reads;
  };
  // Values such as "p" and "s" read here, since only member names, types and ranges count.
  // Protocol 256 already fails at this stage.
  const Case digests[] = {
      {"object", R"({"protocol":1,"peer_id":"p","sha256":"s"})", true},
      {"any order", R"({"sha256":"s","protocol":1,"peer_id":"p"})", true},
      {"array form", R"([1,"p","s"])", true},
      {"extra member", R"({"protocol":1,"peer_id":"p","sha256":"s","x":1})", false},
      {"repeated member", R"({"protocol":1,"peer_id":"p","sha256":"s","sha256":"t"})", false},
      {"missing member", R"({"protocol":1,"peer_id":"p"})", false},
      {"protocol 256", R"({"protocol":256,"peer_id":"p","sha256":"s"})", false},
  };
  for (const auto& c : digests) EXPECT_EQ(static_cast<bool>(read_digest_frame(c.text)), c.reads) << c.name;
  // Protocol 2 reads as well, so a successful read says nothing about the version being supported.
  const Case frames[] = {
      {"empty", R"({"protocol":2,"entries":[]})", true},
      {"array form", R"([1,[]])", true},
      {"no entries", R"({"protocol":1})", false},
      {"entry with extra member", R"({"protocol":1,"entries":[["divadi-member-profile-lan-1","n","m",null,[],0]]})",
       false},
  };
  for (const auto& c : frames) EXPECT_EQ(static_cast<bool>(read_frame(c.text)), c.reads) << c.name;
}

TEST(MemberProfileFrames, DigestFrameCheck) {
  struct Case {
    const char* name;
    DigestFrame frame;
    bool valid;
  };
  // The digest may use either case of hex digit, but the device id must match exactly, case
  // included.
  const Case cases[] = {
      {"lower case", {1, device, std::string(64, 'f')}, true},
      {"upper case", {1, device, std::string(64, 'F')}, true},
      {"63 digits", {1, device, std::string(63, 'a')}, false},
      {"65 digits", {1, device, std::string(65, 'a')}, false},
      {"a g", {1, device, std::string(63, 'a') + "g"}, false},
      {"other device", {1, "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00", std::string(64, 'a')}, false},
      {"device in upper case", {1, "0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF", std::string(64, 'a')}, false},
      {"protocol 2", {2, device, std::string(64, 'a')}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(digest_frame_valid(c.frame, device), c.valid) << c.name;
}

}  // namespace
}  // namespace peer::member_profiles
