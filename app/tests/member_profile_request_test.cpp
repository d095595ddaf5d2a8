/*
 * Checks the form of a profile request and of the identity that goes with it, without network or
 * cache. outcome() turns an accepted request into "GET" or "PUT" with its tag and body text, and a
 * refused one into its message, so that one table shows both results. Several cases break a single
 * rule of a valid request, and the message then shows which check caught it.
 */
#include "app/member_profile/profile_request.hpp"

#include <gtest/gtest.h>

namespace app::member_profile {
namespace {

using core::json::Value;

const Value body{{"protocol", "divadi-member-profile-1"}, {"data", {{"theme", "dark"}}}};

Value put(const Value& if_match, const Value& new_body = body) {
  return {{"method", "PUT"}, {"if_match", if_match}, {"body", new_body}};
}

std::string outcome(const Value& request) {
  const auto call = check_profile_request(request);
  if (!call) return call.error().message;
  return call->put ? "PUT " + call->if_match + " " + call->body : "GET";
}

// A body whose compact text is exactly `size` bytes.
Value body_of_size(std::size_t size) {
  // Measures the compact text with an empty "x" and fills up the rest; an 'a' needs no escape, so
  // each adds one byte. The frame takes 54 bytes, so 262'144 needs 262'090 letters. A size below
  // 54 would wrap around, as the subtraction is unsigned.
  Value sized = body;
  sized["data"] = {{"x", ""}};
  const auto padding = size - sized.dump().size();
  sized["data"]["x"] = std::string(padding, 'a');
  return sized;
}

TEST(MemberProfileRequest, RequestTable) {
  const std::string shape = "Alleen GET en PUT zijn beschikbaar voor persoonlijke profielen";
  const std::string unquoted = "If-Match moet een geciteerde revisie bevatten";
  const std::string bad_tag = "If-Match is ongeldig";
  const std::string invalid = "Ongeldig profielverzoek";
  auto three_members = body;
  three_members["extra"] = 1;
  struct Case {
    Value request;
    std::string expected;
  };
  // An unknown member such as "extra" makes the request invalid even for a GET, while a known one
  // in the wrong place, if_match on a GET, is a matter of shape. A lone quote is both first and
  // last character and still counts as unquoted; two quotes with nothing between them get the
  // later message. Twenty digits are allowed, as many as the largest unsigned 64-bit number has,
  // and leading zeros are kept because the tag stays text.
  const Case cases[] = {
      {{{"method", "GET"}}, "GET"},
      {put("\"7\""), R"(PUT "7" {"data":{"theme":"dark"},"protocol":"divadi-member-profile-1"})"},
      {put("\"00000000000000000001\""),
       R"(PUT "00000000000000000001" {"data":{"theme":"dark"},"protocol":"divadi-member-profile-1"})"},
      {Value::array(), invalid},
      {{{"method", "GET"}, {"extra", 1}}, invalid},
      {Value::object(), "Profielhandeling ontbreekt"},
      {{{"method", 1}}, "Profielhandeling ontbreekt"},
      {{{"method", "GET"}, {"if_match", "\"1\""}}, shape},
      {{{"method", "get"}}, shape},
      {{{"method", "DELETE"}}, shape},
      {put(3), shape},
      {{{"method", "PUT"}, {"body", body}}, shape},
      {put("7"), unquoted},
      {put("\"7"), unquoted},
      {put("\""), unquoted},
      {put("\"\""), bad_tag},
      {put("\"a\""), bad_tag},
      {put("\"-1\""), bad_tag},
      {put("\"" + std::string(21, '1') + "\""), bad_tag},
      {put("\"1\"", three_members), invalid},
      {put("\"1\"", {{"protocol", "divadi-member-profile-1"}, {"data", Value::array()}}), invalid},
      {put("\"1\"", {{"protocol", "divadi-member-profile-2"}, {"data", Value::object()}}), invalid},
      {put("\"1\"", Value::array()), invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.request), c.expected) << c.request.dump();
}

TEST(MemberProfileRequest, BodySizeLimit) {
  // The limit is inclusive and counts the compact text of the body, not the whole request.
  EXPECT_TRUE(check_profile_request(put("\"1\"", body_of_size(262'144))));
  EXPECT_EQ(check_profile_request(put("\"1\"", body_of_size(262'145))).error().message,
            "Profielgegevens zijn te groot");
}

TEST(MemberProfileRequest, IdentityTable) {
  const std::string token = "divadi_token1_" + std::string(64, 'a');
  EXPECT_TRUE(check_profile_identity(token, "Anna"));
  EXPECT_TRUE(check_profile_identity("divadi_token1_" + std::string(32, 'a') + std::string(32, '9'), ""));
  // Here the member's length is limited to 160 but the name need not be known; an empty one passes
  // too. Whether it is a known member is decided with the profile key.
  EXPECT_TRUE(check_profile_identity(token, std::string(160, 'm')));
  // The token must match in full: the exact prefix, then 64 hex digits in lowercase. In turn these
  // cases lose a character, add one, change the prefix, use a letter beyond 'f' and use capitals.
  for (const auto& [t, member] : std::vector<std::pair<std::string, std::string>>{
           {token.substr(1), "Anna"},
           {token + "a", "Anna"},
           {"divadi_token2_" + std::string(64, 'a'), "Anna"},
           {"divadi_token1_" + std::string(63, 'a') + "g", "Anna"},
           {"divadi_token1_" + std::string(32, 'A') + std::string(32, '9'), "Anna"},
           {token, std::string(161, 'm')},
       })
    EXPECT_EQ(check_profile_identity(t, member).error().message, "Profielidentiteit of online koppeling ongeldig") << t;
}

}  // namespace
}  // namespace app::member_profile
