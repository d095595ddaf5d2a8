#include "core/text/uuid.hpp"

#include <gtest/gtest.h>

#include <string>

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

// Each digit lands in its own half of its own byte and prints back in its
// place: a digit or hyphen read or written one place off changes the text.
TEST(UuidText, RoundTripsEveryDigit) {
  for (const char* text : {"00112233-4455-6677-8899-aabbccddeeff", "ffeeddcc-bbaa-9988-7766-554433221100",
                           "00000000-0000-0000-0000-000000000000", "f0e1d2c3-b4a5-9687-7869-5a4b3c2d1e0f"}) {
    const auto parsed = text::parse_uuid_text(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(text::uuid_to_text(*parsed), text);
  }
  const auto bytes = text::parse_uuid_text("00112233445566778899AABBCCDDEEFF");
  ASSERT_TRUE(bytes);
  for (std::size_t i = 0; i < bytes->size(); ++i) EXPECT_EQ((*bytes)[i], i * 0x11) << i;
}

// The check alone agrees with the parse on every form with any byte put in
// any place: a digit, a hyphen, a brace, a letter of the prefix, a byte past
// ASCII or one next to a digit's range (such as '/', ':', '@', 'G', '`', 'g').
TEST(UuidText, CheckAgreesWithParseForEveryByteInEveryPlace) {
  for (const std::string form :
       {"0b8E6f1c3a1d4e2b9f00aAbBcCdDeEfF", "09afAF00-3a1d-4e2b-9f00-aabbccddeeff",
        "{0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff}", "urn:UUID:0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"}) {
    ASSERT_TRUE(text::is_uuid_text(form)) << form;
    for (std::size_t at = 0; at < form.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string changed = form;
        changed[at] = static_cast<char>(byte);
        ASSERT_EQ(text::is_uuid_text(changed), text::parse_uuid_text(changed).has_value()) << changed << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace core
