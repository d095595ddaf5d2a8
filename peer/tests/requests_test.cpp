/*
 * Checks how texts and JSON bodies sent to the peer service become its own values, and which are
 * refused. Seed texts go through parse_seed_addresses; settings, join and transfer bodies go
 * through their record readers; band codes lose their prefix; new band keys are made from fixed
 * random bytes. The body tables parse with read_document, whose notes let a reader see a member
 * given twice, which the parsed value alone does not show. Single bodies use the short parse
 * helper and pass no notes.
 */
#include "peer/requests.hpp"

#include <set>

#include <gtest/gtest.h>

#include "peer/config/settings.hpp"
#include "peer/base/messages.hpp"
#include "core/tests/read_text.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

// Seed texts of a request: the default port, blank texts skipped, the two
// messages.
TEST(PeerRequests, SeedAddressRules) {
  struct Case {
    const char* text;
    std::string_view message;  // empty: accepted
  };
  const Case cases[] = {
      {"192.168.1.20", ""},
      {" 10.1.2.3:2000 ", ""},
      {"127.0.0.1:1024", ""},
      {"127.0.0.1:01024", ""},
      {"127.0.0.1:1023", messages::seed_not_local},
      {"192.168.1.20:80", messages::seed_not_local},
      {"172.32.0.1", messages::seed_not_local},
      {"8.8.8.8", messages::seed_not_local},
      {"192.168.001.20", messages::seed_unreadable},
      {"gitaar.local", messages::seed_unreadable},
      {"fe80::1", messages::seed_unreadable},
      {"192.168.1.20:2000x", messages::seed_unreadable},
      {"192.168.1.20:70000", messages::seed_unreadable},
      // Broken UTF-8 at the start, in the middle or at the end is no white space.
      {" \xCD", messages::seed_unreadable},
      {"\xC9"
       "10.0.0.1",
       messages::seed_unreadable},
      {"10.0.\xE9"
       "0.1",
       messages::seed_unreadable},
      {"10.0.0.1\xCD", messages::seed_unreadable},
  };
  for (const auto& c : cases) {
    // One text for each call, so the message can only be about that text.
    auto seeds = parse_seed_addresses({c.text});
    EXPECT_EQ(seeds ? "" : seeds.error().message, c.message) << c.text;
  }
  // No port was given, so the seed gets the default 17768.
  EXPECT_EQ(parse_seed_addresses({"192.168.1.20"})->at(0), (Seed{{192, 168, 1, 20}, 17768}));
  // Blank texts are skipped rather than refused, so a list of nothing else succeeds and is empty.
  EXPECT_TRUE(parse_seed_addresses({" ", "\t"})->empty());
  auto first_bad = parse_seed_addresses({"10.0.0.1", "8.8.8.8", "10.0.0.2", "x"});
  EXPECT_EQ(first_bad.error().message, messages::seed_not_local);
  // Duplicates are kept, so a caller that needs distinct seeds has to remove them itself.
  auto kept = parse_seed_addresses({"10.0.0.1", "10.0.0.1"});
  EXPECT_EQ(kept->size(), 2u);
}

// Returns the value without the text's notes, which is why its callers pass nullptr to the
// readers.
core::json::Value parse(const char* text) { return core::json::read(text, core::testing::fixture_json_bytes).value(); }

// What the two request readers take; a member given twice is refused when
// the text's annotations come along.
TEST(PeerRequests, RecordReaders) {
  struct Case {
    const char* body;
    bool settings;  // else a Join
    bool readable;
  };
  // Settings must have name, enabled, publish and seeds, while a join needs only its name. Null
  // may stand for a missing follow, and in a join also for code, auto_follow and publish, but not
  // for seeds or name. Unknown members, wrong types and the array form are refused.
  const Case cases[] = {
      {R"({"name":"a","enabled":true,"publish":false,"seeds":[]})", true, true},
      {R"({"name":"a","publish":false,"seeds":[]})", true, false},
      {R"({"name":"a","enabled":true,"publish":false,"seeds":[],"code":"x"})", true, false},
      {R"({"name":"a","enabled":true,"publish":false,"seeds":[1]})", true, false},
      {R"({"name":"a","enabled":"true","publish":false,"seeds":[]})", true, false},
      {R"({"name":"a","enabled":true,"publish":false,"seeds":null})", true, false},
      {R"({"name":"a","enabled":true,"publish":false,"seeds":[],"follow":null})", true, true},
      {R"(["a",true,false,null,[]])", true, false},
      {R"({"name":"a"})", false, true},
      {R"({"name":"a","code":null,"auto_follow":null,"publish":null,"follow":null})", false, true},
      {R"({"name":null})", false, false},
      {R"({"name":"a","seeds":null})", false, false},
      {R"({"name":"a","name":"b"})", false, false},
  };
  for (const auto& c : cases) {
    auto document = core::json::read_document(c.body, core::testing::fixture_json_bytes);
    // The text with two names passes here too: parsing accepts it, and the request reader refuses
    // it by the notes.
    ASSERT_TRUE(document) << c.body;
    const bool readable = c.settings ? read_settings_request(document->value, &document->notes).ok()
                                     : read_join_request(document->value, &document->notes).ok();
    EXPECT_EQ(readable, c.readable) << c.body;
  }
  auto settings =
      read_settings_request(parse(R"({"name":"a","enabled":true,"publish":false,"seeds":["10.0.0.1"]})"), nullptr);
  // An auto_follow that is absent reads as false, in settings as well as in a join.
  EXPECT_FALSE(settings->auto_follow);
  EXPECT_EQ(settings->seeds, std::vector<std::string>{"10.0.0.1"});
  auto join = read_join_request(parse(R"({"name":"a","publish":true})"), nullptr);
  // Null is allowed for publish in a join, so the value itself is compared.
  EXPECT_EQ(join->publish, true);
  EXPECT_FALSE(join->auto_follow);
  EXPECT_TRUE(join->seeds.empty());
}

// The transfer request and its role record in object and array form, every
// member strict; a member given twice is refused when the text's
// annotations come along.
TEST(PeerRequests, TransferRequestReader) {
  const Ownership root_only{"r", {}, false};
  const Ownership in_conflict{"r", {}, true};
  // A transfer is its id, the giver and the receiver: t1 goes from r to n.
  const Ownership one_handover{"r", {{"t1", "r", "n"}}, false};
  struct Case {
    const char* body;
    std::optional<Ownership> expected;  // none: refused
  };
  // As an array, a request is [to, expected], an ownership [root, transfers, conflict] and a
  // transfer [id, from, to]; both forms may be mixed within one body. Only conflict may be left
  // out, which reads as false, yet an explicit null is refused. Extra items, such as the 1 in
  // ["r",[],false,1], are refused just like unknown members.
  const Case cases[] = {
      {R"({"to":"n","expected":{"root":"r","transfers":[]}})", root_only},
      {R"({"expected":{"transfers":[],"root":"r","conflict":true},"to":"n"})", in_conflict},
      {R"(["n",["r",[]]])", root_only},
      {R"(["n",["r",[],true]])", in_conflict},
      {R"(["n",{"root":"r","transfers":[["t1","r","n"]]}])", one_handover},
      {R"({"to":"n","expected":["r",[{"to":"n","id":"t1","from":"r"}],false]})", one_handover},
      {R"(["n",["r",[],false,1]])", std::nullopt},
      {R"(["n",["r",[["t1","r"]]]])", std::nullopt},
      {R"(["n"])", std::nullopt},
      {R"(["n",["r",[]],1])", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[]},"x":1})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[],"x":1}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[{"id":"t1","from":"r","to":"n","x":1}]}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[{"id":"t1","from":"r"}]}})", std::nullopt},
      {R"({"to":null,"expected":{"root":"r","transfers":[]}})", std::nullopt},
      {R"({"to":7,"expected":{"root":"r","transfers":[]}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[],"conflict":null}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[],"conflict":1}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":{}}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","transfers":[["t1","r","n"],3]}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r"}})", std::nullopt},
      {R"({"to":"n"})", std::nullopt},
      {R"({"to":"n","expected":"r"})", std::nullopt},
      {R"({"to":"n","to":"m","expected":{"root":"r","transfers":[]}})", std::nullopt},
      {R"({"to":"n","expected":{"root":"r","root":"s","transfers":[]}})", std::nullopt},
      {R"("n")", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    auto document = core::json::read_document(c.body, core::testing::fixture_json_bytes);
    ASSERT_TRUE(document) << c.body;
    const auto request = read_transfer_request(document->value, &document->notes);
    // Must stop the test on a mismatch, as the lines below read both the request and the expected
    // record.
    ASSERT_EQ(request.ok(), c.expected.has_value()) << c.body;
    if (!request) continue;
    EXPECT_EQ(request->to, "n") << c.body;
    EXPECT_EQ(request->expected, *c.expected) << c.body;
  }
  // Both forms of a transfer in one list; the order of the list is kept.
  const auto transfers = transfers_from_value(parse(R"([["a","r","n"],{"id":"b","from":"n","to":"r"}])"), nullptr);
  ASSERT_TRUE(transfers);
  EXPECT_EQ(*transfers, (std::vector<core::records::Transfer>{{"a", "r", "n"}, {"b", "n", "r"}}));
  // The fourth item is also refused when an ownership is read on its own, outside a request.
  EXPECT_FALSE(ownership_from_value(parse(R"(["r",[],true,1])"), nullptr));
}

// The band code's prefix is exact; white space around the code is trimmed;
// the key part is returned as it was.
TEST(PeerRequests, BandCodePrefix) {
  // Capital letters, so a result changed to lower case would be noticed.
  const std::string key(64, 'A');
  EXPECT_EQ(strip_band_code_prefix("divadi-peer-1:" + key), key);
  EXPECT_EQ(strip_band_code_prefix("  divadi-peer-1:" + key + "\n"), key);
  EXPECT_FALSE(strip_band_code_prefix("Divadi-peer-1:" + key));
  EXPECT_FALSE(strip_band_code_prefix(key));
  // The prefix alone succeeds with an empty key, so success here says nothing about the key being
  // usable.
  EXPECT_EQ(strip_band_code_prefix("divadi-peer-1:"), "");
}

// New keys are 64 lower-case digits, valid band keys, and differ.
TEST(PeerRequests, NewBandKeys) {
  // Each call gives 16 bytes, of which only the last changes, counting up from 1. Keys can differ
  // only if that byte ends up in them.
  test::FixedInputs random;
  std::set<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    const std::string key = new_band_key(random);
    EXPECT_EQ(key.size(), 64u);
    // No character outside the lower-case digits is found, so capitals fail here too.
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(parse_band_key(key));
    keys.insert(key);
  }
  // A set drops duplicates, so a size of 4 means that all four keys differ.
  EXPECT_EQ(keys.size(), 4u);
}

}  // namespace
}  // namespace peer
