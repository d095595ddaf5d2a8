/*
 * Checks the local web API's decisions by calling them directly, with no server running: which
 * route a target names and which methods it takes, whose profile snapshot a link may hand in,
 * which file paths may be served, and how JSON bodies, discovery queries and profile replies are
 * read or turned into responses. The tests walk through tables or lists of inputs and compare the
 * result, status or body text for each row. They share no state, so a row can be added or changed
 * without regard to the other tests.
 */
#include <gtest/gtest.h>

#include "browser-bridge/local_http/json_body.hpp"
#include "browser-bridge/local_http/local_discovery.hpp"
#include "browser-bridge/local_http/local_file.hpp"
#include "browser-bridge/local_http/local_profile_routes.hpp"
#include "browser-bridge/local_http/local_routes.hpp"
#include "browser-bridge/server/lan_snapshot.hpp"

namespace browser_bridge::local_http {
namespace {

using boost::beast::http::verb;

TEST(LocalRoutes, ExactPathsMethodsAndAllow) {
  struct Case {
    const char* target;
    LocalRoute route;
  };
  // The query is cut off before matching, but the path has to match exactly: `/local/status?x=1`
  // is the status route, while a trailing slash or a capital makes it an ordinary file path. The
  // file route catches whatever no other route claims, unknown `/local/` names included.
  const Case cases[] = {
      {"/local/status", LocalRoute::status},     {"/local/status?x=1", LocalRoute::status},
      {"/local/status/", LocalRoute::file},      {"/LOCAL/status", LocalRoute::file},
      {"/local/session", LocalRoute::session},   {"/local/logout", LocalRoute::logout},
      {"/local/discover?nonce=a", LocalRoute::discover}, {"/local/other", LocalRoute::file},
      {"/", LocalRoute::file},
      {"/local/member-profile/lan", LocalRoute::member_profile_lan},
      {"/local/member-profile/lan/", LocalRoute::file},
  };
  for (const auto& c : cases) EXPECT_EQ(route_of(c.target), c.route) << c.target;

  EXPECT_TRUE(accepts(LocalRoute::status, verb::head));
  EXPECT_FALSE(accepts(LocalRoute::status, verb::post));
  EXPECT_FALSE(accepts(LocalRoute::session, verb::get));
  EXPECT_FALSE(accepts(LocalRoute::logout, verb::head));
  // The file route takes DELETE here because its refusal comes later, with a JSON body of its own
  // instead of a bare 405.
  EXPECT_TRUE(accepts(LocalRoute::file, verb::delete_));
  EXPECT_EQ(allowed_methods(LocalRoute::status), "GET, HEAD");
  EXPECT_EQ(allowed_methods(LocalRoute::session), "POST");
  EXPECT_TRUE(takes_json_body(LocalRoute::session, verb::post));
  // Logout is a POST whose body is not read as JSON, so a page may send it without a content type.
  EXPECT_FALSE(takes_json_body(LocalRoute::logout, verb::post));
  EXPECT_FALSE(accepts(LocalRoute::member_profile_lan, verb::get));
  EXPECT_EQ(allowed_methods(LocalRoute::member_profile_lan), "POST");
  // 307,200 bytes is 300 KiB.
  EXPECT_EQ(body_limit(LocalRoute::member_profile_lan), 307'200u);
}

// A mixer link hands in only its own member's snapshot, written exactly.
TEST(LanSnapshot, NamesTheLinksOwnMember) {
  using core::json::Value;
  const Value own{{"protocol", "divadi-member-profile-lan-1"}, {"namespace", "band"}, {"member", "Anna"}};
  // Copies the good snapshot and replaces one member, so each refusal below has a single cause.
  const auto with = [&](const char* key, Value value) {
    auto changed = own;
    changed[key] = std::move(value);
    return changed;
  };
  auto memberless = own;
  memberless.erase("member");
  // The member has to agree in both directions: a link without a member takes only a snapshot that
  // names none, and a link for Anna refuses one that leaves the member out.
  EXPECT_TRUE(server::snapshot_of_member(own, "band", "Anna"));
  EXPECT_TRUE(server::snapshot_of_member(memberless, "band", std::nullopt));
  EXPECT_FALSE(server::snapshot_of_member(own, "band", std::nullopt));
  EXPECT_FALSE(server::snapshot_of_member(memberless, "band", "Anna"));
  EXPECT_FALSE(server::snapshot_of_member(own, "other", "Anna"));
  EXPECT_FALSE(server::snapshot_of_member(own, "band", "Bert"));
  // Near misses in case and trailing space are refused as firmly as wrong types. A number or an
  // array in place of text has to give false, not an exception, which would fail the test.
  for (const auto& refused : {with("protocol", "Divadi-member-profile-lan-1"),
                              with("protocol", "divadi-member-profile-lan-1 "), with("protocol", nullptr),
                              with("namespace", 1), with("member", Value::array())})
    EXPECT_FALSE(server::snapshot_of_member(refused, "band", "Anna")) << refused.dump();
}

TEST(LocalFile, PathRules) {
  struct Case {
    const char* path;
    bool allowed;
  };
  // `/local` by itself may name a file, but nothing below `/local/` may. Two dots are refused only
  // as a whole segment, so `/a/..` fails while `/..x/y` and `/a/.../b` pass. An encoded slash and
  // a backslash are refused too.
  const Case cases[] = {
      {"/", true},           {"/index.html", true},   {"/local", true},       {"/local/", false},
      {"/local/x.js", false}, {"/a%2fb", false},       {"/a\\b", false},       {"/../x", false},
      {"/a/..", false},      {"/a/./b", true},         {"/a/.../b", true},     {"/..x/y", true},
  };
  for (const auto& c : cases) EXPECT_EQ(file_path_allowed(c.path), c.allowed) << c.path;
}

Headers content_type(std::string_view value) {
  Headers h;
  h.set(boost::beast::http::field::content_type, value);
  return h;
}

TEST(JsonBody, MediaTypes) {
  EXPECT_TRUE(json_content_type(content_type("application/json")));
  EXPECT_TRUE(json_content_type(content_type("Application/JSON; charset=utf-8")));
  // A `+json` suffix counts as JSON, whereas `application/jsonx` shows that the match is not on
  // the beginning of the name.
  EXPECT_TRUE(json_content_type(content_type("application/ticket+json")));
  EXPECT_FALSE(json_content_type(content_type("text/plain")));
  EXPECT_FALSE(json_content_type(content_type("application/jsonx")));
  EXPECT_FALSE(json_content_type(content_type("json")));
  EXPECT_FALSE(json_content_type(Headers{}));
  // Bytes beyond visible ASCII, broken UTF-8 or not, make no media type.
  for (const std::string value : {"\xE9", "\xCD", "application/json\xCD", "\xC9" "application/json",
                                  "application/\xE9json", "application/json\xC2\xA0", "application/json;\xE9"})
    EXPECT_FALSE(json_content_type(content_type(value))) << value;
}

// The status and the opening of the reader's answer for each kind of body.
TEST(JsonBody, AdmissionTable) {
  const std::string ticket = R"({"payload":"p","signature":"s","certificate":"c","intermediate":"i"})";
  struct Case {
    const char* name;
    std::string body;
    unsigned status;  // 0: read
    std::string_view opening;
  };
  // Text that is not exactly one complete JSON value gives 400; text that parses but has the wrong
  // shape gives 422. A repeated member counts as a wrong shape, both around the ticket and inside
  // it, so parsing must not silently keep just one of the two.
  const Case cases[] = {
      {"valid", R"({"ticket":)" + ticket + "}", 0, {}},
      {"white space after", R"({"ticket":)" + ticket + "}\n ", 0, {}},
      {"trailing text", R"({"ticket":)" + ticket + "}x", 400, json_unread_text},
      {"cut short", R"({"ticket":)" + ticket, 400, json_unread_text},
      {"extra member", R"({"extra":1,"ticket":)" + ticket + "}", 422, body_mismatch_text},
      {"missing ticket", "{}", 422, body_mismatch_text},
      {"repeated ticket", R"({"ticket":)" + ticket + R"(,"ticket":)" + ticket + "}", 422, body_mismatch_text},
      {"ticket without signature", R"({"ticket":{"payload":"p","certificate":"c","intermediate":"i"}})", 422,
       body_mismatch_text},
      {"repeated member in ticket",
       R"({"ticket":{"payload":"p","payload":"p","signature":"s","certificate":"c","intermediate":"i"}})", 422,
       body_mismatch_text},
      {"not an object", "[]", 422, body_mismatch_text},
  };
  for (const auto& c : cases) {
    auto document = read_json_body(c.body);
    // Stays 0 when both steps succeed, which is what the good rows expect. Their text then stays
    // empty as well, and every text starts with an empty opening.
    unsigned status = 0;
    std::string text;
    if (!document) {
      status = document.error().result_int();
      text = document.error().body();
    } else if (auto read = read_admission(document.value()); !read) {
      status = read.error().result_int();
      text = read.error().body();
    } else {
      EXPECT_EQ(read.value().payload, "p") << c.name;
    }
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_TRUE(text.starts_with(c.opening)) << c.name << ": " << text;
  }
}

TEST(LocalDiscovery, QueryTable) {
  struct Case {
    const char* target;
    std::optional<std::string> nonce;
  };
  // The value is decoded as a form field: in `a%2Bb+c` the `%2B` becomes a plus and the plus a
  // space, giving `a+b c`. Empty pairs are skipped, but `nonce` has to be the one and only
  // parameter, so even an equal repeat is refused.
  const Case cases[] = {
      {"/local/discover?nonce=abc", "abc"},
      {"/local/discover?nonce=a%2Bb+c", "a+b c"},
      {"/local/discover?&nonce=x&", "x"},
      {"/local/discover", std::nullopt},
      {"/local/discover?nonce=a&nonce=a", std::nullopt},
      {"/local/discover?nonce=a&other=1", std::nullopt},
      {"/local/discover?Nonce=a", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = read_discovery_query(c.target);
    if (c.nonce) {
      // Stops the test before the value or the error of a result that does not have it is read.
      ASSERT_TRUE(read) << c.target;
      EXPECT_EQ(read.value(), *c.nonce);
    } else {
      ASSERT_FALSE(read) << c.target;
      EXPECT_EQ(read.error().result_int(), 400u);
      EXPECT_TRUE(read.error().body().starts_with(query_unread_text)) << read.error().body();
    }
  }
}

// The app's profile reply as the browser gets it.
TEST(MemberProfile, ReplyTable) {
  using core::json::Value;
  const Value doc{{"revision", 4}};
  struct Case {
    const char* name;
    Value reply;
    unsigned status;
    std::string body;
  };
  // A status that is missing, not a whole number or out of range (99, 1000, -1) becomes 502, yet
  // the value is still passed on. Only a boolean `offline` counts, so the text "true" leaves the
  // reply an online one. An offline body is put together from `cached` and the value's `error`,
  // with null for a missing part. A null value is sent as `null`, while an absent one gets an
  // error text.
  const Case cases[] = {
      {"online", {{"status", 200}, {"value", doc}, {"via_bridge", false}}, 200, R"({"revision":4})"},
      {"offline", {{"status", 503}, {"offline", true}, {"cached", doc}, {"value", {{"error", "Offline"}}}}, 503,
       R"({"cached":{"revision":4},"error":"Offline"})"},
      {"offline without parts", {{"status", 503}, {"offline", true}}, 503, R"({"cached":null,"error":null})"},
      {"offline as text", {{"status", 200}, {"offline", "true"}, {"value", doc}}, 200, R"({"revision":4})"},
      {"null value", {{"status", 204}, {"value", nullptr}}, 204, "null"},
      {"no value", {{"status", 404}}, 404, R"({"error":"Online profielantwoord ontbreekt"})"},
      {"status 99", {{"status", 99}, {"value", doc}}, 502, R"({"revision":4})"},
      {"status 1000", {{"status", 1000}, {"value", doc}}, 502, R"({"revision":4})"},
      {"status -1", {{"status", -1}, {"value", doc}}, 502, R"({"revision":4})"},
      {"status 200.5", {{"status", 200.5}, {"value", doc}}, 502, R"({"revision":4})"},
      {"status text", {{"status", "200"}, {"value", doc}}, 502, R"({"revision":4})"},
      {"no status", {{"value", doc}}, 502, R"({"revision":4})"},
  };
  for (const auto& c : cases) {
    const auto response = profile_reply(c.reply);
    EXPECT_EQ(response.result_int(), c.status) << c.name;
    EXPECT_EQ(response.body(), c.body) << c.name;
    EXPECT_EQ(response[boost::beast::http::field::x_frame_options], "DENY") << c.name;
  }
}

}  // namespace
}  // namespace browser_bridge::local_http
