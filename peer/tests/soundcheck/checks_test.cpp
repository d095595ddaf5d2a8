/*
 * Feeds tables of JSON texts and member names to the soundcheck checks and compares the exact
 * message or the yes-or-no answer. Each JSON text is parsed first and then goes to check_status,
 * check_local_input or read_frame; a frame that reads is also held against the expected sender by
 * frame_acceptable. An empty message in a table means the input is admitted.
 */
#include "peer/soundcheck/checks.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"

namespace peer::soundcheck {
namespace {

using core::json::Value;

// Dereferences the result without testing it, so a text given here has to be valid JSON, even when
// a soundcheck rule is to refuse it.
Value parse(const std::string& text) { return *core::json::read(text, 1 << 16); }

const std::string run = "6b0f4b1e-2c3d-4e5f-8a9b-0c1d2e3f4a5b";
// Status members without their braces, so that a case can add a member in front or behind before
// closing the object. It copies run, which therefore has to be defined first.
const std::string base = R"("v":1,"run":")" + run + R"(","rev":0,"active":true,"live_writes":false)";

std::string message_of(const core::Result<std::optional<Value>>& r) { return r.ok() ? "" : r.error().message; }

// The status rules, with the size measured on this system's compact text
// before the shape.
TEST(SoundcheckChecks, StatusRules) {
  const auto padded = [](std::size_t size) {
    // {"message":"x...",<base>} written compactly is `size` bytes.
    const std::size_t fixed =
        std::string(R"({"active":true,"live_writes":false,"message":"","rev":0,"run":"")").size() + run.size() +
        std::string(R"(,"v":1})").size();
    // The blank after the comma makes the raw text one byte longer than its compact form:
    // padded(4'096) is 4,097 bytes as written and still admitted.
    return R"({"message":")" + std::string(size - fixed, 'x') + R"(", )" + base + "}";
  };
  // rev may go up to 18446744073709551615, the largest unsigned 64-bit number, while -1 and 1.5
  // are refused. 1.0 does not count as version 1, active may be false but not absent, and
  // live_writes has to be false.
  struct Case {
    std::string text;
    const char* message;  // "" admitted
  } cases[] = {
      {"{" + base + "}", ""},
      {"{" + base + R"(,"foh":{"x":[1,2]},"reference_model_name":"M"})", ""},
      {R"({"v":1,"run":")" + run + R"(","rev":18446744073709551615,"active":false,"live_writes":false})", ""},
      {padded(4'096), ""},
      {padded(4'097), "Soundcheckstatus te groot"},
      {R"(["x", ")" + std::string(4'100, 'x') + R"("])", "Soundcheckstatus te groot"},
      {R"({"v":1.0,"run":")" + run + R"(","rev":0,"active":true,"live_writes":false})", "Soundcheckstatus ongeldig"},
      {R"({"v":2,"run":")" + run + R"(","rev":0,"active":true,"live_writes":false})", "Soundcheckstatus ongeldig"},
      {R"({"v":1,"run":")" + run + R"(","rev":-1,"active":true,"live_writes":false})", "Soundcheckstatus ongeldig"},
      {R"({"v":1,"run":")" + run + R"(","rev":1.5,"active":true,"live_writes":false})", "Soundcheckstatus ongeldig"},
      {R"({"v":1,"run":")" + run + R"(","rev":0,"live_writes":false})", "Soundcheckstatus ongeldig"},
      {R"({"v":1,"run":")" + run + R"(","rev":0,"active":true,"live_writes":true})", "Soundcheckstatus ongeldig"},
      {R"({"v":1,"run":"","rev":0,"active":true,"live_writes":false})", "Soundcheckstatus ongeldig"},
      {"{" + base + R"(,"volume":3})", "Soundcheckstatus ongeldig"},
      {"[1]", "Soundcheckstatus ongeldig"},
      {R"("tekst")", "Soundcheckstatus ongeldig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(message_of(check_status(parse(c.text))), c.message);
  }
  // Other spellings of the same UUID; the test asks whether they are accepted, not in which form
  // they are kept.
  for (const std::string form : {"{6B0F4B1E-2C3D-4E5F-8A9B-0C1D2E3F4A5B}", "6b0f4b1e2c3d4e5f8a9b0c1d2e3f4a5b",
                                 "urn:uuid:6b0f4b1e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"}) {
    SCOPED_TRACE(form);
    EXPECT_TRUE(
        check_status(parse(R"({"v":1,"run":")" + form + R"(","rev":0,"active":true,"live_writes":false})")).ok());
  }
  // JSON null succeeds with no status in it, so success and the empty optional are tested apart.
  const auto none = check_status(nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
}

// Member names count characters, not bytes, and refuse blanks and controls.
TEST(SoundcheckChecks, MemberNames) {
  std::string e64;
  // 64 characters of two bytes each make 128 bytes and are accepted; the extra e in the table
  // makes 65 characters and is refused.
  for (int i = 0; i < 64; ++i) e64 += "\xc3\xa9";  // é
  // The refused Anna ends in U+0085, a control character outside ASCII. Blanks around a name are
  // allowed, but a name of nothing but blanks is not.
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"Anna", true},   {e64, true}, {e64 + "e", false}, {std::string(64, 'a'), true},
      {"   ", false},   {"", false}, {"An\tna", false},  {"Anna\xc2\x85", false},
      {" Anna ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_member_name(c.name), c.valid);
  }
}

// The companion's exchange: its reading, protocol, status and acknowledgement,
// each with its own message.
TEST(SoundcheckChecks, LocalInput) {
  const std::string status = "{" + base + "}";
  // Protocol 2 can be read and is then refused as unknown, whereas 256 and 1.0 already fail as an
  // exchange. ack may be null but not left out, and an array gives protocol, status and ack by
  // position.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {R"({"protocol":1,"status":null,"ack":null})", ""},
      {R"([1,null,[")" + run + R"(",3]])", ""},
      {R"({"protocol":1,"status":)" + status + R"(,"ack":{"run":")" + run + R"(","rev":7}})", ""},
      {R"({"protocol":1,"status":null})", "Soundcheckuitwisseling ongeldig"},
      {R"({"protocol":1,"status":null,"ack":null,"x":1})", "Soundcheckuitwisseling ongeldig"},
      {R"({"protocol":256,"status":null,"ack":null})", "Soundcheckuitwisseling ongeldig"},
      {R"({"protocol":1.0,"status":null,"ack":null})", "Soundcheckuitwisseling ongeldig"},
      {R"({"protocol":2,"status":null,"ack":null})", "Soundcheckprotocol onbekend"},
      {R"({"protocol":1,"status":[],"ack":null})", "Soundcheckstatus ongeldig"},
      {R"({"protocol":1,"status":null,"ack":{"run":")" + run + R"(","rev":1,"x":0}})",
       "Soundcheckbevestiging ongeldig"},
      {R"({"protocol":1,"status":null,"ack":{"run":")" + run + R"("}})", "Soundcheckbevestiging ongeldig"},
      {R"({"protocol":1,"status":null,"ack":{"run":")" + run + R"(","rev":"1"}})", "Soundcheckbevestiging ongeldig"},
      {R"({"protocol":1,"status":null,"ack":{"run":"run-1","rev":1}})", "Soundcheckbevestiging ongeldig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto checked = check_local_input(parse(c.text));
    EXPECT_EQ(checked.ok() ? "" : checked.error().message, c.message);
  }
  // The table compares messages only, so this shows that the second place of an ack array arrives
  // as rev.
  const auto array_ack = check_local_input(parse(R"([1,null,[")" + run + R"(",3]])"));
  ASSERT_TRUE(array_ack.ok() && array_ack->ack);
  EXPECT_EQ(array_ack->ack->rev, 3u);
}

// Which received frames a device keeps for the peer that sent them.
TEST(SoundcheckChecks, FramesKeptOnlyFromTheirSender) {
  const std::string peer = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
  const std::string status = "{" + base + "}";
  const std::string ack = R"({"run":")" + run + R"(","rev":1})";
  struct Case {
    std::string text;
    // kept counts only when readable is true. A frame with just its sender's id is kept, but one
    // with a status or ack and no member can be read and is still not kept.
    bool readable, kept;
  } cases[] = {
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","member":"Anna","status":)" + status + R"(,"ack":)" +
           ack + "}",
       true, true},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"("})", true, true},
      {R"([1,")" + peer + R"(",null,null,null])", true, true},
      {R"({"protocol":1,"coordinator_peerid":"2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011","member":"Anna"})", true, false},
      {R"({"protocol":2,"coordinator_peerid":")" + peer + R"("})", true, false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","status":)" + status + "}", true, false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","ack":)" + ack + "}", true, false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","member":"Anna","ack":{"run":"x","rev":1}})", true,
       false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","member":"Anna","status":[1]})", true, false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","member":"An\tna"})", true, false},
      {R"({"protocol":256,"coordinator_peerid":")" + peer + R"("})", false, false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","x":1})", false, false},
      {R"({"protocol":1,"member":"Anna"})", false, false},
      {R"({"protocol":1,"coordinator_peerid":")" + peer + R"(","member":5})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 100));
    // Unlike parse, this also yields the notes that read_frame takes by address, so document has
    // to live until the frame is read.
    const auto document = core::json::read_document(c.text, 1 << 16);
    ASSERT_TRUE(document.ok());
    const auto frame = read_frame(document->value, &document->notes);
    EXPECT_EQ(frame.ok(), c.readable);
    if (frame.ok()) {
      EXPECT_EQ(frame_acceptable(*frame, peer), c.kept);
    }
  }
}

}  // namespace
}  // namespace peer::soundcheck
