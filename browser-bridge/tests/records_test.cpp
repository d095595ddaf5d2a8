/*
 * Pins the text forms of the signed records and of the claims inside them. claims_text and
 * local_claims_text write a payload that parse_claims and parse_local_claims must read back as
 * equal. Grant and LocalAccess carry four texts each: payload, signature, certificate and
 * intermediate. The readers take objects and arrays, so field order is part of the format. Only
 * form is tested here; no signature is verified.
 */
#include "browser-bridge/server/records.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::server {
namespace {

// The namespace mixes a quote, a slash, a tab, a control character and a two-byte UTF-8 letter, to
// cover the escapes in one text. The empty member must be written as null, not left out.
const Claims sample{1,
                    "6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60",
                    "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
                    "BAAA",
                    "setlist",
                    std::nullopt,
                    true,
                    "band \"one\"/\t\x01\xc3\xa9",
                    "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13",
                    1'800'000'000,
                    1'815'552'000};

// The payload is one line in declared order with the JSON escapes of the
// writer rules, and reads back as the same claims.
TEST(Claims, WrittenFormReadsBack) {
  const auto text = claims_text(sample);
  EXPECT_EQ(
      text,
      R"({"version":1,"id":"6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60","browser":"a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",)"
      R"("public_key":"BAAA","service":"setlist","member":null,"writable":true,)"
      "\"namespace\":\"band \\\"one\\\"/\\t\\u0001\xc3\xa9\","
      R"("issuer":"0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13","issued":1800000000,"expires":1815552000})");
  EXPECT_EQ(*parse_claims(text), sample);
  // White space around the object is allowed, while a second JSON value after it is refused in the
  // table below.
  EXPECT_EQ(*parse_claims(" \r\n" + text + "\n\t"), sample);
}

// Form rules of the claims reader: each text is refused, or reads.
TEST(Claims, ReaderTable) {
  const auto text = claims_text(sample);
  // Replaces the first match only. The searched text must occur in the sample, since replace
  // throws when find returns npos.
  const auto with = [&](std::string from, std::string to) {
    auto t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string text;
    bool reads;
  };
  // A version other than 1 still reads, as this is a check of form; 256 is refused. Times must be
  // plain whole numbers up to 18446744073709551615, which is 2^64 - 1, so 1e9 is refused although
  // its value is whole. Unknown and repeated keys are refused, and a key's case counts. An absent
  // member reads, but an array needs exactly 11 entries because its fields are known by position
  // alone.
  const Case cases[] = {
      {with(R"("member":null,)", ""), true},
      {with(R"("member":null)", R"("member":"Anna")"), true},
      {with(R"("version":1)", R"("version":2)"), true},
      {with(R"("version":1)", R"("version":256)"), false},
      {with(R"("issued":1800000000)", R"("issued":-1)"), false},
      {with(R"("expires":1815552000)", R"("expires":1.5)"), false},
      {with(R"("expires":1815552000)", R"("expires":1e9)"), false},
      {with(R"("expires":1815552000)", R"("expires":18446744073709551616)"), false},
      {with(R"("expires":1815552000)", R"("expires":18446744073709551615)"), true},
      {with(R"("writable":true)", R"("writable":1)"), false},
      {with("{", R"({"name":"x",)"), false},
      {with("{", R"({"id":"x",)"), false},
      {with(R"("version")", R"("Version")"), false},
      {text + "{}", false},
      {"", false},
      {"\"text\"", false},
      {R"([1,"6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60","b","k","setlist",null,true,"n","i",1,2])", true},
      {R"([1,"6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60","b","k","setlist",null,true,"n","i",1])", false},
      {R"([1,"i","b","k","setlist",null,true,"n","i",1,2,3])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_claims(c.text).ok(), c.reads) << c.text;
  // The array form reads as the object does.
  auto array = parse_claims(R"([1,"x","b","k","setlist",null,false,"n","i",5,6])");
  // The last array entry is expires, and null in the sixth place gives an empty member.
  EXPECT_EQ(array->expires, 6u);
  EXPECT_FALSE(array->member);
}

// A ticket's member is required and never null.
TEST(LocalClaims, MemberRequired) {
  const LocalClaims ticket{1, "i", "b", "setlist", "library", false, "n", "s", 1, 2};
  const auto text = local_claims_text(ticket);
  EXPECT_EQ(text, R"({"version":1,"id":"i","browser":"b","service":"setlist","member":"library","writable":false,)"
                  R"("namespace":"n","issuer":"s","issued":1,"expires":2})");
  EXPECT_EQ(*parse_local_claims(text), ticket);
  auto null_member = text;
  // The 9 characters replaced are the word and its two quotes, so the JSON stays valid and only
  // the null can cause the refusal.
  null_member.replace(null_member.find("\"library\""), 9, "null");
  EXPECT_FALSE(parse_local_claims(null_member));
  EXPECT_FALSE(parse_local_claims(R"({"version":1,"id":"i","browser":"b","service":"setlist","writable":false,)"
                                  R"("namespace":"n","issuer":"s","issued":1,"expires":2})"));
}

// Signed records from JSON values: exactly four texts, as object or array.
TEST(SignedRecords, FromJson) {
  // The document is used unchecked, so each text passed in must be valid JSON; the refusals then
  // come from the record reader. The reader's notes are handed over along with the value.
  const auto read = [](std::string_view text) {
    auto document = core::json::read_document(text, 10'000);
    return local_access_from_json(document->value, &document->notes).ok();
  };
  EXPECT_TRUE(read(R"({"payload":"p","signature":"s","certificate":"c","intermediate":"i"})"));
  EXPECT_TRUE(read(R"(["p","s","c","i"])"));
  EXPECT_FALSE(read(R"(["p","s","c"])"));
  EXPECT_FALSE(read(R"(["p","s","c","i","x"])"));
  EXPECT_FALSE(read(R"({"payload":"p","signature":1,"certificate":"c","intermediate":"i"})"));
  EXPECT_FALSE(read(R"({"payload":"p","signature":"s","certificate":"c","intermediate":"i","x":"y"})"));
  EXPECT_FALSE(read(R"({"payload":"p","signature":"s","certificate":"c"})"));
  EXPECT_FALSE(read(R"({"payload":"p","payload":"p","signature":"s","certificate":"c","intermediate":"i"})"));
  EXPECT_FALSE(read(R"("p")"));
  // Indexes count from 0 in the order of the array form, and the name must match in case.
  EXPECT_EQ(*signed_field_index("intermediate"), 3u);
  EXPECT_FALSE(signed_field_index("Payload"));
  const Grant grant{{"p", "s", "c", "i"}};
  EXPECT_EQ(grant_to_json(grant),
            core::json::Value({{"payload", "p"}, {"signature", "s"}, {"certificate", "c"}, {"intermediate", "i"}}));
  EXPECT_EQ(*grant_from_json(grant_to_json(grant)), grant);
}

// The ticket text is URL-safe Base64 of the compact object, unpadded.
TEST(SignedRecords, TicketText) {
  // The bytes ff fe 3f begin at offset 21 of the JSON, a multiple of three, so standard Base64
  // would write them as //4/ and the URL alphabet as __4_. They are also not valid UTF-8, and must
  // pass through the JSON writer unchanged.
  const LocalAccess ticket{{"{\"a\":\"\xff\xfe?>\"}", "sig==", "c", "i"}};
  const auto text = local_access_to_json(ticket);
  EXPECT_EQ(text.find_first_of("=+/"), std::string::npos);
  const auto bytes = core::text::base64_decode(text, core::text::Base64::url);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
            "{\"payload\":\"{\\\"a\\\":\\\"\xff\xfe?>\\\"}\",\"signature\":\"sig==\",\"certificate\":\"c\","
            "\"intermediate\":\"i\"}");
}

}  // namespace
}  // namespace browser_bridge::server
