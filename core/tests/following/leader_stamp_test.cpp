#include "core/following/leader_stamp.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "core/tests/read_text.hpp"

namespace core::following {
namespace {

const std::string leader_a = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string choice_a = "7d2c9a4e-1b3f-4a5d-8e6f-001122334455";

json::Read<Leader> read_text(std::string_view text) {
  auto document = json::read_document(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(document.ok()) << text;
  return leader_stamp_from_value(document->value, &document->notes);
}

// The object form and the array of the same five values in member order
// give the same stamp, and the writer's text reads back as the stamp.
TEST(LeaderStamp, ObjectArrayAndText) {
  const Leader expected{1, leader_a, 1700000000123, 7, choice_a};
  const auto object = read_text(R"({"version":1,"leader":")" + leader_a +
                                R"(","milliseconds":1700000000123,"counter":7,"choice":")" + choice_a + R"("})");
  const auto array = read_text(R"([1,")" + leader_a + R"(",1700000000123,7,")" + choice_a + R"("])");
  ASSERT_TRUE(object.ok()) << object.error().what;
  ASSERT_TRUE(array.ok()) << array.error().what;
  EXPECT_EQ(*object, expected);
  EXPECT_EQ(*array, expected);

  std::string text;
  append_leader_text(text, expected);
  EXPECT_EQ(text, R"({"version":1,"leader":")" + leader_a + R"(","milliseconds":1700000000123,"counter":7,"choice":")" +
                      choice_a + R"("})");
  const auto back = read_text(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, expected);
}

// Only the two forms with exactly the five members, and numbers that fit,
// are read; texts of any content are left to the caller's check.
TEST(LeaderStamp, ReaderRefusals) {
  const std::string body = R"("leader":"x","milliseconds":5,"choice":"y")";
  for (const std::string& text : std::initializer_list<std::string>{
           R"({"version":1,"counter":0,)" + body + R"(,"extra":1})",
           R"({"version":1,)" + body + "}",
           R"({"version":256,"counter":0,)" + body + "}",
           R"({"version":1,"counter":4294967296,)" + body + "}",
           R"({"version":1,"counter":-1,)" + body + "}",
           R"({"version":1,"counter":0,"leader":"x","milliseconds":5.0,"choice":"y"})",
           R"({"version":1,"counter":0,"leader":"x","milliseconds":5e0,"choice":"y"})",
           R"({"version":1,"counter":0,"leader":7,"milliseconds":5,"choice":"y"})",
           R"({"version":1,"counter":0,"counter":1,)" + body + "}",
           R"([1,"x",5,0])",
           R"([1,"x",5,0,"y",1])",
           "null",
           "true",
           "5",
           R"("stamp")",
       })
    EXPECT_FALSE(read_text(text).ok()) << text;
  const auto loose = read_text(R"({"version":0,"counter":4294967295,"leader":"","milliseconds":18446744073709551615,)"
                               R"("choice":"not a uuid"})");
  ASSERT_TRUE(loose.ok()) << loose.error().what;
  EXPECT_EQ(loose->counter, UINT32_MAX);
  EXPECT_EQ(loose->milliseconds, UINT64_MAX);
  EXPECT_FALSE(valid_leader_stamp(*loose));
}

// A stamp is valid with version 1, UUID texts in any accepted form and
// milliseconds from 1 to 2^53 - 1.
TEST(LeaderStamp, Validity) {
  const Leader good{1, leader_a, 1, 0, choice_a};
  EXPECT_TRUE(valid_leader_stamp(good));
  const struct {
    const char* what;
    Leader stamp;
    bool valid;
  } cases[] = {
      {"largest milliseconds", {1, leader_a, max_stamp_milliseconds, 0, choice_a}, true},
      {"braced and URN forms", {1, "{" + leader_a + "}", 5, 0, "urn:uuid:" + choice_a}, true},
      {"32 upper-case digits", {1, "0B8E6F1C3A1D4E2B9F00AABBCCDDEEFF", 5, 0, choice_a}, true},
      {"version 2", {2, leader_a, 5, 0, choice_a}, false},
      {"version 0", {0, leader_a, 5, 0, choice_a}, false},
      {"milliseconds 0", {1, leader_a, 0, 0, choice_a}, false},
      {"milliseconds 2^53", {1, leader_a, max_stamp_milliseconds + 1, 0, choice_a}, false},
      {"leader no UUID", {1, "pc-1", 5, 0, choice_a}, false},
      {"choice no UUID", {1, leader_a, 5, 0, ""}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_leader_stamp(c.stamp), c.valid) << c.what;
}

// Milliseconds decide first, then the counter, then the choice and the
// leader texts byte-wise (a longer text over its own prefix, bytes above
// 0x7f over ASCII); the version takes no part.
TEST(LeaderStamp, Order) {
  const struct {
    const char* what;
    Leader newer;
    Leader older;
  } cases[] = {
      {"milliseconds over counter", {1, "a", 6, 0, "a"}, {1, "z", 5, 99, "z"}},
      {"counter over choice", {1, "a", 5, 1, "a"}, {1, "z", 5, 0, "z"}},
      {"choice over leader", {1, "a", 5, 0, "b"}, {1, "z", 5, 0, "a"}},
      {"leader last", {1, "b", 5, 0, "a"}, {1, "a", 5, 0, "a"}},
      {"longer choice", {1, "a", 5, 0, "ab"}, {1, "a", 5, 0, "a"}},
      {"byte above ASCII", {1, "a", 5, 0, "\xc3\xa9"}, {1, "a", 5, 0, "z"}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(newer_stamp(c.newer, c.older)) << c.what;
    EXPECT_FALSE(newer_stamp(c.older, c.newer)) << c.what;
  }
  const Leader one{1, "a", 5, 0, "a"};
  Leader other_version = one;
  other_version.version = 2;
  EXPECT_FALSE(newer_stamp(one, other_version));
  EXPECT_FALSE(newer_stamp(other_version, one));
}

}  // namespace
}  // namespace core::following
