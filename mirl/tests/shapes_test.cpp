/*
 * Checks two text predicates against fixed inputs: one for hyphenated UUID text, one for requester
 * keys. Accepted forms are set beside near misses, such as a text one character short, a different
 * letter case or a character outside the hex digits.
 */
#include "mirl/web/shapes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MirlShapes, UuidTextIsTheHyphenatedFormOnly) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Hex digits of both cases pass, but the hyphens must stand after digits 8, 12, 16 and 20, with
  // nothing around the text.
  const Case cases[] = {
      {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"ffffffff-ffff-ffff-ffff-ffffffffffff", true},  // version and variant not checked
      {"0f8fad5b-d9cb-469f-a165-70867728950", false},  // 35 characters
      {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
      {"0f8fad5bd9cb469fa16570867728950e", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
      {"0f8fad5b-d9cb-469fa-165-70867728950e", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mirl::web::is_uuid_text(c.text), c.accepted) << c.text;
}

TEST(MirlShapes, RequesterKeyIsSixtyFourLowerCaseHexDigits) {
  const std::string key(64, 'a');
  EXPECT_TRUE(mirl::web::is_requester_key(key));
  EXPECT_TRUE(mirl::web::is_requester_key(std::string(32, '0') + std::string(32, 'f')));
  // Unlike UUID text, a key in upper case is refused.
  EXPECT_FALSE(mirl::web::is_requester_key(std::string(64, 'A')));
  EXPECT_FALSE(mirl::web::is_requester_key(std::string(63, 'a')));
  EXPECT_FALSE(mirl::web::is_requester_key(std::string(65, 'a')));
  EXPECT_FALSE(mirl::web::is_requester_key(std::string(63, 'a') + "g"));
}

}  // namespace
