/*
 * Checks the rules for messages on the link, apart from any connection. parse_request judges a
 * request body, reply_text turns a result into the reply's JSON, and answer_of turns a received
 * reply back into a result. Both directions have a size limit, tested at the last size that fits
 * and one byte beyond it.
 */
#include "browser-bridge/onboarding_local/request.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::json::Value;

// Dereferences the result unchecked, so the text given must be valid JSON.
Value json(std::string_view text) { return *core::json::read(text, 1 << 20); }

TEST(LinkRequest, Validation) {
  // {"input":{"t":"..."},"op":"identity"}: 32 bytes around the text.
  const std::string at_limit = std::string(max_request_bytes - 32, 'x');
  // With "bridge" the frame around the text is 15 + 3 + 13 + 1 = 32 bytes, so at_limit fills the
  // limit exactly. A body needs op and input and nothing else, op is case-sensitive, and input
  // must be an object. "ping" is not a valid op at this level.
  const std::pair<Value, bool> cases[] = {
      {json(R"({"op":"identity","input":{}})"), true},
      {json(R"({"op":"identity-change","input":{"a":[1]}})"), true},
      {Value{{"op", "bridge"}, {"input", {{"t", at_limit}}}}, true},
      {Value{{"op", "bridge"}, {"input", {{"t", at_limit + "x"}}}}, false},
      {json(R"({"op":"ping","input":{}})"), false},
      {json(R"({"op":"ping"})"), false},
      {json(R"({"op":"identity","input":[]})"), false},
      {json(R"({"op":"identity","input":{},"x":1})"), false},
      {json(R"({"op":"Identity","input":{}})"), false},
      {json(R"({"op":7,"input":{}})"), false},
      {json(R"({"opp":"identity","input":{}})"), false},
      {json(R"(["identity",{}])"), false},
  };
  for (const auto& [body, valid] : cases) {
    const auto result = parse_request(body);
    EXPECT_EQ(result.ok(), valid) << body.dump();
    if (!result) {
      EXPECT_EQ(result.error().message, messages::request_invalid);
    }
  }
}

// {"value":"..."} is 12 bytes around the text.
TEST(LinkRequest, ReplySizeLimit) {
  const std::string fits(max_reply_bytes - 12, 'a');
  EXPECT_EQ(reply_text(Value(fits)), R"({"value":")" + fits + "\"}");
  // A reply that is too large becomes an error in the usual form, so the asker still gets an
  // answer it can read.
  EXPECT_EQ(reply_text(Value(fits + "a")), R"({"error":"Antwoord te groot"})");
  EXPECT_EQ(reply_text(core::fail("Bezet")), R"({"error":"Bezet"})");
  EXPECT_EQ(*answer_of(json(R"({"value":")" + fits + "\"}")), Value(fits));
  EXPECT_EQ(answer_of(json(R"({"value":")" + fits + "a\"}")).error().message, messages::reply_too_large);
}

TEST(LinkRequest, ReplyAnswers) {
  // An error counts only when it is text, so the number 5 is passed over. An error text wins over
  // a value, and an empty object answers null.
  EXPECT_EQ(*answer_of(json(R"({"value":{"a":1},"error":5})")), json(R"({"a":1})"));
  EXPECT_EQ(*answer_of(json("{}")), Value());
  EXPECT_EQ(answer_of(json(R"({"value":1,"error":"Geweigerd"})")).error().message, "Geweigerd");
}

}  // namespace
}  // namespace browser_bridge::onboarding_local
