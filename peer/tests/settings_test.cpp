/*
 * Checks how band settings are parsed, validated, written and read back, from a single key or seed
 * text up to a whole settings document. Most tests walk a table of cases and print the failing
 * row. Reading and checking are separate stages: read_settings judges the form of the JSON and
 * whether values fit their fields, while validate_settings applies the rules between members and
 * answers with a message. Texts therefore exist that read well and are refused by the check, and
 * several rows pin down that border. The writer is compared byte for byte and then fed to the
 * reader, which ties the two directions together.
 */
#include "peer/config/settings.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"
#include "peer/config/discovery.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

// The byte pairs 00, 11 up to ff appear twice, so a decoded byte can be predicted from its index.
// The letters a to f matter too: with digits alone, the upper-case variants below would be the
// same text.
const std::string key_text = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string device = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string other_device = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

using core::testing::message_of;

// Key texts: exactly 64 hexadecimal digits, either case, not all zero, taken
// as they are.
TEST(PeerBandKey, Texts) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Rows differ from a valid key in one respect where possible. A space plus 63 digits is 64
  // characters long, so it fails on the space and not on the length. A lone nonzero digit, first
  // or last, is enough to pass the rule against all zeros.
  const Case cases[] = {
      {key_text, true},
      {std::string(63, 'a'), false},
      {std::string(65, 'a'), false},
      {std::string(63, 'a') + "g", false},
      {" " + std::string(63, 'a'), false},
      {std::string(64, 'a') + " ", false},
      {std::string(64, '0'), false},
      {std::string(63, '0') + "1", true},
      {"F" + std::string(63, '0'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_band_key(c.text).ok(), c.valid) << c.text;
  EXPECT_EQ(parse_band_key("x").error().message, messages::band_key_invalid);
  auto lower = parse_band_key(key_text);
  std::string upper = key_text;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
  // Letter case is lost in decoding, so both texts give the same 32 bytes. The group in the next
  // test is taken from the text and does differ by case.
  EXPECT_EQ(lower.value(), parse_band_key(upper).value());
  EXPECT_EQ(lower.value()[0], 0x00);
  EXPECT_EQ(lower.value()[1], 0x11);
  EXPECT_EQ(lower.value()[31], 0xff);
}

// The group is 32 lower-case hexadecimal digits of the key text as stored:
// another letter case is another group; no key, no group.
TEST(PeerDiscovery, GroupFromTheKeyText) {
  Config s;
  EXPECT_FALSE(config::discovery_id(s));
  s.key = key_text;
  const auto group = config::discovery_id(s);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->size(), 32u);
  EXPECT_EQ(group->find_first_not_of("0123456789abcdef"), std::string::npos);
  // Works on a copy, so s keeps its original text and the last line can confirm that the same key
  // gives the same group again.
  Config upper = s;
  for (char& ch : *upper.key) ch = static_cast<char>(std::toupper(ch));
  EXPECT_NE(config::discovery_id(upper), group);
  EXPECT_EQ(config::discovery_id(s), group);
}

// Sets the key and nothing else, so enabled keeps its default of false and a row that starts from
// here breaks just the rule it changes.
Config linked() {
  Config s;
  s.key = key_text;
  return s;
}

// Members in order: version, leader, milliseconds, counter, choice. This stamp passes the check,
// so a row can spoil one member and know what caused the refusal.
Leadership stamp() { return {1, device, 1'700'000'000'000, 0, other_device}; }

// Each rule of the settings check, in the order the check tests them.
TEST(PeerSettingsCheck, Rules) {
  struct Case {
    const char* name;
    Config settings;
    std::string_view message;  // empty: accepted
  };
  // Builds a row from a linked configuration plus one change. The key is present, so a refusal
  // can't come from the rules that demand one.
  auto with = [](auto change) {
    Config s = linked();
    change(s);
    return s;
  };
  auto without_key = [](auto change) {
    Config s;
    change(s);
    return s;
  };
  // C3 A9 is one character in UTF-8. Forty of them take 80 bytes and are accepted; one more letter
  // makes 41 characters and is refused. The limit therefore counts characters, not bytes.
  std::string two_byte_name;
  for (int i = 0; i < 40; ++i) two_byte_name += "\xC3\xA9";
  // Used in a row without a key, where the message about the ownership itself is expected instead
  // of ownership_without_key. That fixes the order: the content of the ownership is tested before
  // the need for a key.
  Ownership full{device, {}, false};
  for (int i = 0; i < 129; ++i) full.transfers.push_back({other_device, device, device});
  const Case cases[] = {
      {"defaults", Config{}, ""},
      {"linked", linked(), ""},
      {"40 two-byte characters", with([&](Config& s) { s.name = two_byte_name; }), ""},
      {"41 characters", with([&](Config& s) { s.name = two_byte_name + "e"; }), messages::check_name_seeds_follow},
      {"tab in name", with([](Config& s) { s.name = "a\tb"; }), messages::check_name_seeds_follow},
      {"16 seeds", with([](Config& s) {
         // Sixteen copies of one address pass, so the limit counts entries and duplicates are no
         // reason to refuse.
         s.seeds.assign(16, Seed{{10, 0, 0, 1}, 17768});
       }),
       ""},
      {"17 seeds", with([](Config& s) {
         s.seeds.assign(17, Seed{{10, 0, 0, 1}, 17768});
       }),
       messages::check_name_seeds_follow},
      {"172.31.255.255:1024", with([](Config& s) {
         s.seeds = {Seed{{172, 31, 255, 255}, 1024}};
       }),
       ""},
      {"169.254.1.1 and 127.0.0.1", with([](Config& s) {
         s.seeds = {Seed{{169, 254, 1, 1}, 17768}, Seed{{127, 0, 0, 1}, 17768}};
       }),
       ""},
      {"172.32.0.1:2000", with([](Config& s) {
         s.seeds = {Seed{{172, 32, 0, 1}, 2000}};
       }),
       messages::check_name_seeds_follow},
      {"192.168.1.5:1023", with([](Config& s) {
         s.seeds = {Seed{{192, 168, 1, 5}, 1023}};
       }),
       messages::check_name_seeds_follow},
      {"8.8.8.8:5000", with([](Config& s) {
         s.seeds = {Seed{{8, 8, 8, 8}, 5000}};
       }),
       messages::check_name_seeds_follow},
      {"publish and follow", with([](Config& s) {
         // Publishing, following a chosen device and following automatically exclude one another;
         // this row and the next two cover the three pairs.
         s.publish = true;
         s.follow = device;
       }),
       messages::check_name_seeds_follow},
      {"publish and auto", with([](Config& s) {
         s.publish = true;
         s.auto_follow = true;
       }),
       messages::check_name_seeds_follow},
      {"auto and follow", with([](Config& s) {
         s.auto_follow = true;
         s.follow = device;
       }),
       messages::check_name_seeds_follow},
      {"follow no uuid", with([](Config& s) { s.follow = "apparaat"; }), messages::check_name_seeds_follow},
      {"follow", with([](Config& s) { s.follow = device; }), ""},
      {"cue_protocol 1", with([](Config& s) { s.cue_protocol = 1; }), ""},
      {"cue_protocol 2", with([](Config& s) { s.cue_protocol = 2; }), messages::check_name_seeds_follow},
      {"enabled without key", without_key([](Config& s) { s.enabled = true; }), messages::link_first},
      {"follow without key", without_key([](Config& s) { s.follow = device; }), messages::link_first},
      {"bootstrap_blocked without key", without_key([](Config& s) { s.bootstrap_blocked = true; }), ""},
      {"stamp", with([](Config& s) { s.leadership = stamp(); }), ""},
      {"stamp at 2^53 - 1", with([](Config& s) {
         s.leadership = stamp();
         // The largest accepted value is 9007199254740991, the end of the range in which a double
         // holds integers exactly. The ull suffix is needed because shifting a 32-bit int by 53 is
         // undefined.
         s.leadership->milliseconds = (1ull << 53) - 1;
       }),
       ""},
      {"stamp at 2^53", with([](Config& s) {
         s.leadership = stamp();
         s.leadership->milliseconds = 1ull << 53;
       }),
       messages::leadership_invalid},
      {"stamp at 0", with([](Config& s) {
         s.leadership = stamp();
         s.leadership->milliseconds = 0;
       }),
       messages::leadership_invalid},
      {"stamp version 2", with([](Config& s) {
         s.leadership = stamp();
         s.leadership->version = 2;
       }),
       messages::leadership_invalid},
      {"stamp without key", without_key([](Config& s) { s.leadership = stamp(); }), messages::leadership_without_key},
      {"ownership without key", without_key([&](Config& s) {
         s.cue_owner = Ownership{device, {}, false};
       }),
       messages::ownership_without_key},
      {"129 transfers before the key", without_key([&](Config& s) { s.cue_owner = full; }),
       "MIDI-eigenaarschap ongeldig of overdrachtshistorie vol"},
      {"bad key", with([](Config& s) { s.key = std::string(64, '0'); }), messages::band_key_invalid},
  };
  // Compares the message and not just the refusal, so a row also fails when a different rule
  // answers first.
  for (const auto& c : cases) EXPECT_EQ(message_of(validate_settings(c.settings)), c.message) << c.name;
}

// Default settings write six members; every member when set, in order.
TEST(PeerSettingsFile, WrittenInMemberOrder) {
  // Key and follow are written as null when unset, while auto_follow, bootstrap_blocked,
  // cue_owner, cue_protocol and leadership are left out at their defaults.
  EXPECT_EQ(write_settings(Config{}),
            R"({"name":"","key":null,"enabled":false,"seeds":[],"publish":false,"follow":null})");
  Config s = linked();
  // The quotes in the name make the writer escape them, and the reader must undo that in the round
  // trip below.
  s.name = "Bas \"links\"";
  s.enabled = true;
  s.seeds = {Seed{{192, 168, 0, 12}, 17768}};
  s.follow = device;
  s.bootstrap_blocked = true;
  s.auto_follow = true;
  s.cue_owner = Ownership{device, {{other_device, device, other_device}}, true};
  s.cue_protocol = 1;
  s.leadership = stamp();
  EXPECT_EQ(write_settings(s), R"({"name":"Bas \"links\"","key":")" + key_text +
                                   R"(","enabled":true,"seeds":["192.168.0.12:17768"],)"
                                   R"("publish":false,"follow":")" +
                                   device +
                                   R"(","auto_follow":true,"bootstrap_blocked":true,)"
                                   R"("cue_owner":{"root":")" +
                                   device + R"(","transfers":[{"id":")" + other_device + R"(","from":")" + device +
                                   R"(","to":")" + other_device +
                                   R"("}],"conflict":true},"cue_protocol":1,)"
                                   R"("leadership":{"version":1,"leader":")" +
                                   device + R"(","milliseconds":1700000000000,"counter":0,"choice":")" + other_device +
                                   R"("}})");
  auto back = read_settings(write_settings(s));
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, s);
  EXPECT_EQ(copy_settings(s), s);
}

// What the file reader takes and refuses.
TEST(PeerSettingsFile, Reader) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The array form lists members in the order they are written. It may stop early, as with two
  // elements, but twelve is one more than the eleven members. Range here means what the field can
  // hold: cue_protocol 255 is read although the check already refuses 2.
  const Case cases[] = {
      {"{}", true},
      {" \n{} \t", true},
      {R"(["Bas",null])", true},
      {R"(["Bas",null,true])", true},  // read; the check refuses it later
      {R"(["a",null,false,[],false,null,false,false,null,0,null])", true},
      {R"(["a",null,false,[],false,null,false,false,null,0,null,1])", false},
      {R"({"name":"a","name":"b"})", false},
      {R"({"naam":"a"})", false},
      {R"({"seeds":null})", false},
      {R"({"seeds":["10.0.0.1"]})", false},
      {R"({"seeds":["10.0.0.01:2000"]})", false},
      {R"({"seeds":["10.0.0.1:65536"]})", false},
      {R"({"seeds":["10.0.0.1:65535"]})", true},
      {R"({"cue_protocol":256})", false},
      {R"({"cue_protocol":255})", true},
      {R"({"key":null,"follow":null,"cue_owner":null,"leadership":null})", true},
      {"null", false},
      {"\"tekst\"", false},
      {"{} x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_settings(c.text).ok(), c.ok) << c.text;
  // Members beyond the end of a short array keep their defaults.
  auto two = read_settings(R"(["Bas",null])");
  EXPECT_EQ(two->name, "Bas");
  EXPECT_FALSE(two->key);
  EXPECT_FALSE(two->enabled);
}

// The stored stamp and ownership: null is none, both forms, exact member
// names and counts, integer ranges.
TEST(PeerStoredRecords, LeaderStampAndOwnership) {
  struct Case {
    const char* text;
    // Chooses the reader for the row, which is why "null" is listed twice, once for each.
    bool stamp;  // read as a leader stamp
    bool ok;
  };
  // The integer rows mark the field widths: version 256 does not fit 8 bits and counter
  // 4294967296, which is 2^32, does not fit 32. 1.0 is refused because it is not written as an
  // integer. Conflict may be absent but not null. Names such as "a" are no UUIDs and still read,
  // since that rule belongs to the check.
  const Case cases[] = {
      {"null", true, true},
      {R"([1,"a",5,0,"b"])", true, true},
      {R"([1,"a",5,0,"b",6])", true, false},
      {R"([1,"a",5,0])", true, false},
      {R"({"version":1,"leader":"a","milliseconds":5,"counter":0,"choice":"b","x":1})", true, false},
      {R"({"version":1,"leader":"a","milliseconds":5,"counter":0})", true, false},
      {R"({"Version":1,"leader":"a","milliseconds":5,"counter":0,"choice":"b"})", true, false},
      {R"([256,"a",5,0,"b"])", true, false},
      {R"([1,"a",5,4294967296,"b"])", true, false},
      {R"([1,"a",-1,0,"b"])", true, false},
      {R"([1,"a",1.0,0,"b"])", true, false},
      {"null", false, true},
      {R"(["r",[]])", false, true},
      {R"({"root":"r","transfers":[]})", false, true},
      {R"(["r"])", false, false},
      {R"({"root":"r"})", false, false},
      {R"({"root":"r","transfers":[],"conflict":null})", false, false},
      {"true", false, false},
  };
  for (const auto& c : cases) {
    auto document = core::json::read_document(c.text, max_settings_file);
    // The text must be valid JSON first; otherwise a syntax error would pass for a refusal by the
    // record reader.
    ASSERT_TRUE(document) << c.text;
    const bool ok = c.stamp ? read_leader_stamp(document->value, &document->notes).ok()
                            : read_cue_ownership(document->value, &document->notes).ok();
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  auto document = core::json::read_document(R"([1,"a",5,0,"b"])", max_settings_file);
  auto read = read_leader_stamp(document->value, &document->notes);
  // Two dereferences: the outer one opens the result, the inner one the optional that is empty
  // when the text was null.
  EXPECT_EQ(**read, (Leadership{1, "a", 5, 0, "b"}));
  auto owned = core::json::read_document(R"(["r",[]])", max_settings_file);
  EXPECT_EQ(**read_cue_ownership(owned->value, &owned->notes), (Ownership{"r", {}, false}));
}

// Seed texts: strict dotted decimal and a port.
TEST(PeerSeeds, Texts) {
  const char* refused[] = {"",           "10.0.0.1",    "10.0.0:1",    "10.0.0.1.2:5", "256.0.0.1:5",    "10.0.0.1:",
                           "10.0.0.1:x", " 10.0.0.1:5", "10.0.0.1:5 ", "10..0.1:5",    "10.0.0.1:070000",
                           "010.0.0.1:5", "1000.0.0.1:5", "10.0.0.1:65536"};
  for (const char* text : refused) EXPECT_FALSE(parse_seed(text)) << text;
  auto seed = parse_seed("192.168.178.20:17768");
  ASSERT_TRUE(seed);
  EXPECT_EQ(seed_text(*seed), "192.168.178.20:17768");
  // Parsing looks at form and width alone, so this address and port are read even though
  // validate_settings would refuse them as a seed.
  EXPECT_EQ(parse_seed("0.0.0.0:0")->port, 0);
  EXPECT_EQ(parse_seed("10.0.0.1:017768")->port, 17768);
}

// A band device's address: the LAN ranges and loopback, nothing beside them.
TEST(PeerSeeds, PrivateAddresses) {
  // The false rows lie mostly right beside a range: 126 and 128 around 127, 172.15 and 172.32
  // around 172.16 to 172.31, 169.253 and 192.169 next to their neighbours.
  const struct {
    std::array<std::uint8_t, 4> address;
    bool is_private;
  } cases[] = {
      {{10, 0, 0, 1}, true},      {{127, 0, 0, 1}, true},    {{127, 255, 0, 9}, true},  {{169, 254, 1, 1}, true},
      {{172, 16, 0, 1}, true},    {{172, 31, 255, 1}, true}, {{192, 168, 0, 1}, true},  {{11, 0, 0, 1}, false},
      {{126, 0, 0, 1}, false},    {{128, 0, 0, 1}, false},   {{169, 253, 1, 1}, false}, {{172, 15, 0, 1}, false},
      {{172, 32, 0, 1}, false},   {{192, 169, 0, 1}, false}, {{8, 8, 8, 8}, false},     {{0, 0, 0, 0}, false},
      {{255, 255, 255, 255}, false},
  };
  // Port 1 is a filler; seed_text needs one to print the address of a failing row.
  for (const auto& c : cases) EXPECT_EQ(is_private_address(c.address), c.is_private) << seed_text({c.address, 1});
}

}  // namespace
}  // namespace peer
