#include "peer/steps/greeting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/live_fixture.hpp"
#include "network/wire/typed.hpp"
#include "peer/steps/messages.hpp"
#include "peer/tests/live_seam.hpp"

namespace peer {
namespace {

const std::string own_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string peer_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string digest(64, 'a');

Hello sample_hello() {
  Hello hello;
  hello.id = peer_id;
  hello.name = "Drums";
  hello.port = 17768;
  hello.digest = digest;
  return hello;
}

std::string hello_text(const Hello& hello) {
  std::string text;
  write_hello(text, hello);
  return text;
}

core::Result<Hello> parse_hello(std::string_view text) { return network::wire::parse_record(text, read_hello); }

// The written form keeps the declared member order, with no white space and
// an absent position as null; a stamped position reads back unchanged.
TEST(Greeting, WrittenFormAndRoundTrip) {
  Hello hello = sample_hello();
  EXPECT_EQ(hello_text(hello), R"({"version":1,"id":")" + peer_id + R"(","name":"Drums","port":17768,"digest":")" +
                                   digest + R"(","position":null})");

  hello.name = "Zang \"A\"";
  hello.position = core::show::StampedPosition{"sess", 12, {std::string("song-1"), std::nullopt, 3}};
  const std::string text = hello_text(hello);
  EXPECT_NE(
      text.find(R"("position":{"session":"sess","sequence":12,"position":{"current":"song-1","set":null,"index":3}})"),
      std::string::npos);
  auto back = parse_hello(text);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, hello);

  Reply reply{hello, true};
  std::string reply_text;
  write_reply(reply_text, reply);
  EXPECT_EQ(reply_text, R"({"hello":)" + text + R"(,"equal":true})");
  auto reply_back = network::wire::parse_record(reply_text, read_reply);
  ASSERT_TRUE(reply_back.ok());
  EXPECT_EQ(*reply_back, reply);
}

// Which received texts read as a Hello; every refusal is the one message for
// unreadable data, never the identity check's.
TEST(Greeting, ReadingForms) {
  const std::string id = "\"" + peer_id + "\"";
  const std::string dg = "\"" + digest + "\"";
  const std::string base = R"("version":1,"id":)" + id + R"(,"name":"Bas","port":2000,"digest":)" + dg;
  struct Case {
    std::string text;
    bool reads;
  } cases[] = {
      {"{" + base + "}", true},  // position left out reads as null
      {"{" + base + ",\"position\":null}", true},
      {" \t{" + base + "}\r\n", true},          // white space around it
      {"{" + base + "}x", false},               // anything else after it
      {"{" + base + ",\"extra\":1}", false},    // a later protocol's member
      {"{" + base + ",\"version\":1}", false},  // a member given twice
      {R"({"version":256,"id":)" + id + R"(,"name":"Bas","port":2000,"digest":)" + dg + "}", false},
      {R"({"version":1,"id":)" + id + R"(,"name":"Bas","port":70000,"digest":)" + dg + "}", false},
      {R"({"version":1,"id":)" + id + R"(,"name":"Bas","port":-1,"digest":)" + dg + "}", false},
      {R"({"version":1.5,"id":)" + id + R"(,"name":"Bas","port":2000,"digest":)" + dg + "}", false},
      {R"({"version":1,"id":7,"name":"Bas","port":2000,"digest":)" + dg + "}", false},
      {R"({"version":1,"id":)" + id + R"(,"port":2000,"digest":)" + dg + "}", false},  // no name
      {"[1," + id + ",\"Bas\",2000," + dg + ",null]", true},                           // the six values in order
      {"[1," + id + ",\"Bas\",2000," + dg + "]", false},                               // five values
      {"[1," + id + ",\"Bas\",2000," + dg + ",null,1]", false},                        // seven
      {"{" + base + R"(,"position":["s",1,["a",null,2]]})", true},
      {"{" + base + R"(,"position":{"session":"s","sequence":1,"position":{}}})", true},
      {"{" + base + R"(,"position":{"session":"s","position":{}}})", false},  // no sequence
      {"{" + base + R"(,"position":{"session":"s","sequence":1,"position":{"index":-2}}})", false},
      {"{" + base + R"(,"position":{"session":"s","sequence":1,"position":{"song":"x"}}})", false},
      {"{" + base + R"(,"position":["s",1,["a",null]]})", false},
      {"[]", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    auto read = parse_hello(c.text);
    EXPECT_EQ(read.ok(), c.reads) << c.text;
    if (!read.ok()) {
      EXPECT_EQ(read.error().message, "Netwerkgegevens niet herkend") << c.text;
    }
  }
  EXPECT_TRUE(network::wire::parse_record("[{" + base + "},false]", read_reply).ok());
  EXPECT_FALSE(network::wire::parse_record("{\"hello\":{" + base + "}}", read_reply).ok());
  EXPECT_FALSE(network::wire::parse_record("{\"hello\":{" + base + "},\"equal\":1}", read_reply).ok());
}

// The checks a received Hello must pass; whichever fails, the message is the
// same, and a copied data folder (this device's own id) is among them.
TEST(Greeting, Checks) {
  struct Case {
    const char* what;
    void (*change)(Hello&);
    bool passes;
  } cases[] = {
      {"as sent", [](Hello&) {}, true},
      {"version 2", [](Hello& h) { h.version = 2; }, false},
      {"port 1023", [](Hello& h) { h.port = 1023; }, false},
      {"port 1024", [](Hello& h) { h.port = 1024; }, true},
      {"own id", [](Hello& h) { h.id = own_id; }, false},
      {"own id in capitals", [](Hello& h) { h.id = "0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF"; }, true},
      {"id in braces", [](Hello& h) { h.id = "{" + peer_id + "}"; }, true},
      {"id behind the URN prefix", [](Hello& h) { h.id = "urn:uuid:" + peer_id; }, true},
      {"id of 32 digits", [](Hello& h) { h.id = "1c9f7a2d4b2e4f3c8a11bbccddeeff00"; }, true},
      {"id no UUID", [](Hello& h) { h.id = "tab-1"; }, false},
      {"40 characters of two bytes",
       [](Hello& h) {
         h.name.clear();
         for (int i = 0; i < 40; ++i) h.name += "é";
       },
       true},
      {"41 characters", [](Hello& h) { h.name = std::string(41, 'x'); }, false},
      {"only spaces", [](Hello& h) { h.name = "   "; }, false},
      {"empty", [](Hello& h) { h.name.clear(); }, false},
      {"leading space, 40 in all", [](Hello& h) { h.name = " " + std::string(39, 'x'); }, true},
      {"leading space, 41 in all", [](Hello& h) { h.name = " " + std::string(40, 'x'); }, false},
      {"tab", [](Hello& h) { h.name = "a\tb"; }, false},
      {"line feed", [](Hello& h) { h.name = "a\nb"; }, false},
      {"DEL", [](Hello& h) { h.name = "a\x7f"; }, false},
      {"U+0085", [](Hello& h) { h.name = "a\xc2\x85"; }, false},
      {"broken UTF-8", [](Hello& h) { h.name = "a\xc3"; }, false},
      {"digest in capitals", [](Hello& h) { h.digest = std::string(64, 'F'); }, true},
      {"digest of 63", [](Hello& h) { h.digest = std::string(63, 'a'); }, false},
      {"digest of 65", [](Hello& h) { h.digest = std::string(65, 'a'); }, false},
      {"digest with g", [](Hello& h) { h.digest = std::string(63, 'a') + "g"; }, false},
  };
  for (const auto& c : cases) {
    Hello hello = sample_hello();
    c.change(hello);
    auto checked = check_hello_fields(hello, own_id);
    EXPECT_EQ(checked.ok(), c.passes) << c.what;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().message, messages::identity_refused) << c.what;
    }
  }
}

// A device whose identity and settings both lack a name greets with the
// fallback name, which peers accept; otherwise the first name that is not
// blank is used unchanged.
TEST(Greeting, NameWithFallback) {
  struct Case {
    const char* identity;
    const char* settings;
    const char* greets;
  } cases[] = {
      {"Bas", "Piano", "Bas"},  {" Bas", "", " Bas"},    {"", "Piano", "Piano"},
      {"  ", "Piano", "Piano"}, {"", "", "Dit toestel"}, {"\t ", "  ", "Dit toestel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(greeting_name(c.identity, c.settings), c.greets) << c.identity << "|" << c.settings;
  }
  Hello hello = sample_hello();
  hello.name = std::string(fallback_device_name);
  EXPECT_TRUE(check_hello_fields(hello, own_id).ok());
}

// The own Hello names the library's actor, digest and the listener port;
// the position goes along only with `publish`, and asking again without a
// change gives the same stamp.
TEST(Greeting, OwnHello) {
  test::LiveSeam seam;
  core::testing::LiveFixture& items = seam.items;
  items.document.actor = own_id;
  items.live.session = "sess-1";
  Config settings;
  settings.name = "";
  const auto hello = [&] {
    Hello made;
    (void)seam.with_lock([&](core::view::LibraryAccess& access) -> core::Result<core::json::Value> {
      made = make_hello(access, settings, 17999, 1'700'000'000);
      return core::json::Value();
    });
    return made;
  };
  const Hello quiet = hello();
  EXPECT_EQ(quiet.id, own_id);
  EXPECT_EQ(quiet.name, "Dit toestel");
  EXPECT_EQ(quiet.port, 17999);
  EXPECT_EQ(quiet.digest.size(), 64u);
  EXPECT_FALSE(quiet.position);
  EXPECT_TRUE(check_hello_fields(quiet, peer_id).ok());
  EXPECT_FALSE(check_hello_fields(quiet, own_id).ok());

  settings.publish = true;
  const Hello first = hello();
  ASSERT_TRUE(first.position);
  EXPECT_EQ(first.position->session, "sess-1");
  const Hello again = hello();
  EXPECT_EQ(again.position, first.position);

  items.put(core::testing::song(1, "Een"));
  EXPECT_NE(hello().digest, first.digest);
}

}  // namespace
}  // namespace peer
