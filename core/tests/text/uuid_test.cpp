#include "core/text/uuid.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// The four accepted forms, either letter case, and what comes close but fails.
TEST(UuidText, Forms) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"0b8e6f1c3a1d4e2b9f00aabbccddeeff", true},
      {"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", true},
      {"0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF", true},
      {"{0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff}", true},
      {"urn:uuid:0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", true},
      {"URN:UUID:0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", true},
      {"0b8e6f1c3a1d4e2b9f00aabbccddeef", false},
      {"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeefg", false},
      {"0b8e6f1c-3a1d4-e2b-9f00-aabbccddeeff", false},
      {"(0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff)", false},
      {"{0b8e6f1c3a1d4e2b9f00aabbccddeeff}", false},
      {"urn:uuid:0b8e6f1c3a1d4e2b9f00aabbccddeeff", false},
      {"uri:uuid:0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::is_uuid_text(c.text), c.valid) << c.text;
}

// Every form of one UUID parses to the same bytes and prints in the hyphenated form.
TEST(UuidText, SameValueInEveryForm) {
  const auto hyphenated = text::parse_uuid_text("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
  ASSERT_TRUE(hyphenated);
  EXPECT_EQ(text::parse_uuid_text("0B8E6F1C3A1D4E2B9F00AABBCCDDEEFF"), hyphenated);
  EXPECT_EQ(text::parse_uuid_text("urn:Uuid:0b8e6f1c-3a1d-4e2b-9f00-AABBCCDDEEFF"), hyphenated);
  EXPECT_EQ(text::uuid_to_text(*hyphenated), "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
}

}  // namespace
}  // namespace core
