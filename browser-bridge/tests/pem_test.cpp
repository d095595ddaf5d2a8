#include "browser-bridge/server/pem.hpp"

#include <gtest/gtest.h>

#include <string>

namespace browser_bridge::server {
namespace {

// Trailing white space of a body line is dropped; broken UTF-8 is no white
// space, at the start, in the middle or at the end of a line, so such a
// body is no Base64 ("QUJD" is "ABC").
TEST(PemBlock, BodyLines) {
  const auto block = [](const std::string& body) { return "-----BEGIN X-----\n" + body + "\n-----END X-----\n"; };
  const struct {
    std::string body;
    bool read;
  } cases[] = {
      {"QUJD", true},         {"QUJD \t\r", true}, {"QUJD\n \t", true}, {"QUJD \xCD", false},
      {"QUJD\n \xC9", false}, {"\xE9QUJD", false}, {"QU\xC2JD", false}, {"QUJD\xE3\x80", false},
  };
  for (const auto& c : cases) {
    const auto read = first_pem_block(block(c.body));
    ASSERT_EQ(read.has_value(), c.read) << c.body;
    if (read) {
      EXPECT_EQ(std::string(read->der.begin(), read->der.end()), "ABC") << c.body;
    }
  }
}

}  // namespace
}  // namespace browser_bridge::server
