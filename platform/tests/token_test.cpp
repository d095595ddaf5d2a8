#include "platform/ipc/token.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

const std::string token(64, 'a');

// Every token is 64 lower-case hex digits, and two tokens differ.
TEST(IpcToken, NewTokensAreFreshHex) {
  auto first = platform::ipc::new_token();
  auto second = platform::ipc::new_token();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(std::regex_match(*first, std::regex("[0-9a-f]{64}")));
  EXPECT_NE(*first, *second);
}

// Only "Bearer <the exact token>" admits; the scheme's letter case does not
// matter, everything else does.
TEST(IpcToken, BearerHeaderMatchesOnlyTheExactToken) {
  struct Case {
    std::string header;
    bool admitted;
  };
  const Case cases[] = {
      {"Bearer " + token, true},
      {"bearer " + token, true},
      {"BEARER " + token, true},
      {"Bearer " + token.substr(1) + "b", false},
      {"Bearer " + token + "a", false},
      {"Bearer " + token.substr(0, 63), false},
      {"Bearer  " + token, false},
      {"Basic " + token, false},
      {token, false},
      {"", false},
      {"Bearer ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ipc::bearer_matches(c.header, token), c.admitted) << c.header;
}

}  // namespace
