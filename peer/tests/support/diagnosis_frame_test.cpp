/*
 * Checks the text form of a Frame in both directions and the limits put on frames and diagnoses.
 * text_of and parse wrap the writer and the strict reader, so most expectations compare whole
 * texts or only whether a text can be read. check_frame and check_diagnosis are tested with tables
 * in which a null message means the value passes and any other message must match to the letter.
 * Reading and checking are separate steps: a text can be readable and still be a frame that may
 * not go out.
 */
#include "peer/support/diagnosis_frame.hpp"

#include <gtest/gtest.h>

#include "network/wire/typed.hpp"
#include "peer/tests/support/diagnosis_fixtures.hpp"

namespace peer::support {
namespace {

using core::json::Value;
using test::diagnosis;
using test::request_id_1;

// Two different ids, so that swapping requester, target or responder shows in the expected bytes.
const std::string a = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string b = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

std::string text_of(const Frame& frame) {
  std::string out;
  write_frame(out, frame);
  return out;
}

core::Result<Frame> parse(std::string_view text) { return network::wire::parse_record(text, read_frame); }

// The bytes a peer reads: members in declared order, a declined answer with
// its diagnosis null, the diagnosis itself in canonical order.
TEST(DiagnosisFrame, WritesTheExactBytes) {
  // Empty lists are written as [] and not left out, since the reader refuses a message that lacks
  // one of them.
  EXPECT_EQ(text_of(Frame{}), R"({"protocol":1,"requests":[],"replies":[]})");
  Frame full;
  full.requests.push_back(test::request(request_id_1, a, b));
  full.replies.push_back(Reply{request_id_1, b, a, std::nullopt});
  EXPECT_EQ(text_of(full),
            R"({"protocol":1,"requests":[{"id":")" + request_id_1 + R"(","kind":"app_status","requester_peer":")" + a +
                R"(","requester_member":"Anna","target_peer":")" + b + R"("}],"replies":[{"id":")" + request_id_1 +
                R"(","requester_peer":")" + b + R"(","responder_peer":")" + a + R"(","diagnosis":null}]})");
  // The keys are given as z, a and expected as a, z, so the test fails if the order of insertion
  // reaches the text.
  full.replies[0].diagnosis = Value{{"z", 1}, {"a", "x"}};
  EXPECT_NE(text_of(full).find(R"("diagnosis":{"a":"x","z":1})"), std::string::npos);
}

// What was written reads back the same, a diagnosis included.
TEST(DiagnosisFrame, ReadsBackWhatItWrote) {
  Frame frame;
  frame.requests.push_back(test::request(request_id_1, a, b, "Bram"));
  frame.replies.push_back(Reply{request_id_1, b, a, diagnosis()});
  const auto back = parse(text_of(frame));
  ASSERT_TRUE(back.ok());
  // Comparing the two texts covers all written members at once; the diagnosis is compared again
  // below as a value.
  EXPECT_EQ(text_of(*back), text_of(frame));
  ASSERT_TRUE(back->replies[0].diagnosis);
  EXPECT_EQ(*back->replies[0].diagnosis, diagnosis());
}

// The positional forms and a left-out diagnosis read; anything else that is
// not exactly a frame makes the whole message unreadable.
TEST(DiagnosisFrame, ReadsStrictly) {
  // A request in positional form: five texts in declared order, without names. The row with only
  // four of them is refused.
  const std::string q = R"(["i","app_status","p","m","t"])";
  // Reading judges shape, not the limits: protocol 0 reads although only 1 may go out, while 256
  // and 1.5 do not read. The diagnosis may be left out of a reply in object form, but in
  // positional form its place must be filled, so ["i","p","r",null] reads and ["i","p","r"] does
  // not.
  struct Case {
    std::string text;
    bool readable;
  } cases[] = {
      {R"([1,[],[]])", true},
      {R"({"protocol":1,"requests":[)" + q + R"(],"replies":[["i","p","r",null]]})", true},
      {R"({"protocol":0,"requests":[],"replies":[{"id":"i","requester_peer":"p","responder_peer":"r"}]})", true},
      {R"({"protocol":1,"requests":[],"replies":[],"extra":1})", false},
      {R"({"protocol":1,"requests":[],"replies":[],"replies":[]})", false},
      {R"({"protocol":1,"requests":[]})", false},
      {R"({"protocol":256,"requests":[],"replies":[]})", false},
      {R"({"protocol":1.5,"requests":[],"replies":[]})", false},
      {R"({"protocol":1,"requests":null,"replies":[]})", false},
      {R"({"protocol":1,"requests":[["i","app_status","p","m"]],"replies":[]})", false},
      {R"({"protocol":1,"requests":[],"replies":[["i","p","r"]]})", false},
      {R"({"protocol":1,"requests":[["i","app_status","p",7,"t"]],"replies":[]})", false},
      {R"({"protocol":1,"requests":[],"replies":[{"id":"i","requester_peer":"p","responder_peer":"r","x":1}]})", false},
      {R"([1,[],[],1])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text).ok(), c.readable);
  }
  const auto absent = parse(R"({"protocol":1,"requests":[],"replies":[["i","p","r",null]]})");
  ASSERT_TRUE(absent.ok());
  // A null becomes an empty optional and not an optional holding a JSON null, so a declined answer
  // is told by the optional alone.
  EXPECT_FALSE(absent->replies[0].diagnosis);
}

// A frame goes out or is merged only with protocol 1, one request and one
// reply at most, within 17,408 bytes; a text that is no UTF-8 cannot be
// encoded at all.
TEST(DiagnosisFrame, CheckHoldsTheLimits) {
  // The text grows by exactly one byte per filler byte, because x needs no escape in JSON. With
  // filler 0 the pad member is already there as an empty text, so its key and quotes are counted
  // too.
  const auto big = [](std::size_t filler) {
    Frame f;
    Value d = diagnosis();
    d["pad"] = std::string(filler, 'x');
    f.replies.push_back(Reply{request_id_1, a, b, d});
    return f;
  };
  // The filler makes up the difference to the limit: if base were 600, a filler of 16,808 would
  // give 17,408 bytes and pass, and one more would be refused. The diagnosis inside is then over
  // the 16,384 bytes that check_diagnosis allows, so passing check_frame says nothing about the
  // diagnosis itself.
  const std::size_t base = text_of(big(0)).size();
  struct Case {
    const char* what;
    Frame frame;
    const char* message;  // nullptr: passes
  } cases[] = {
      {"empty", Frame{}, nullptr},
      {"protocol 2", Frame{2, {}, {}}, "Peerdiagnosebericht ongeldig of te groot"},
      {"two requests", Frame{1, {test::request("x", a, b), test::request("y", a, b)}, {}},
       "Peerdiagnosebericht ongeldig of te groot"},
      {"two replies", Frame{1, {}, {Reply{"x", a, b, {}}, Reply{"y", a, b, {}}}},
       "Peerdiagnosebericht ongeldig of te groot"},
      {"17,408 bytes", big(frame_limit - base), nullptr},
      {"17,409 bytes", big(frame_limit - base + 1), "Peerdiagnosebericht ongeldig of te groot"},
      {"no UTF-8", Frame{1, {test::request("x", a, b, "\xff")}, {}}, "Diagnosebericht ongeldig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto checked = check_frame(c.frame);
    if (c.message == nullptr) {
      ASSERT_TRUE(checked.ok()) << checked.error().message;
      // The result is the encoded text, so the bytes that were measured are the bytes to send.
      EXPECT_EQ(*checked, text_of(c.frame));
    } else {
      // ASSERT leaves the whole test, which keeps error() from being read on a result that passed;
      // the rows after it do not run.
      ASSERT_FALSE(checked.ok());
      EXPECT_EQ(checked.error().message, c.message);
    }
  }
}

// A diagnosis passes only as the suite's document of at most 16,384 bytes.
TEST(DiagnosisFrame, DiagnosisCheck) {
  Value other = diagnosis();
  other["protocol"] = "divadi-diagnose-2";
  Value large = diagnosis();
  // The pad alone fills the 16,384 bytes, so the rest of the document puts it over the limit.
  large["pad"] = std::string(16'384, 'x');
  Value no_apps = diagnosis();
  // Protocol and size stay in order, so only the missing member can be the reason for refusal, and
  // it has a message of its own.
  no_apps.erase("apps");
  struct Case {
    const char* what;
    Value value;
    const char* message;
  } cases[] = {
      {"the suite's document", diagnosis(), nullptr},
      {"another protocol", other, "Diagnose ongeldig of te groot"},
      {"too large", large, "Diagnose ongeldig of te groot"},
      {"no apps", no_apps, "Diagnose-apps ontbreken"},
      {"a text", Value("divadi-diagnose-1"), "Diagnose ongeldig of te groot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto checked = check_diagnosis(c.value);
    if (c.message == nullptr) {
      ASSERT_TRUE(checked.ok());
      EXPECT_EQ(*checked, c.value);
    } else {
      ASSERT_FALSE(checked.ok());
      EXPECT_EQ(checked.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace peer::support
