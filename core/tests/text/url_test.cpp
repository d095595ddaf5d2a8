/*
 * Checks read_url and origin_of over one table of texts. Each text is parsed once, and its
 * serialised origin, path and two flags are compared with the row, or the parse must fail.
 */
#include "core/text/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace core::text {
namespace {

struct Case {
  std::string text;
  std::string origin;  // "" when the text is no URL
  std::string path;
  // Tells that a '?' starts a query, even an empty one as in "/k?". In "/k#a?b" the '?' belongs to
  // the fragment, so this stays false.
  bool query = false;
  bool userinfo = false;
};

// Address checks compare the serialised origin and the path; these are the
// normalisations that make different texts equal there, and the ones that
// must not.
TEST(Url, OriginAndPath) {
  // A port is read as a number and dropped when it is the scheme's default: ":0443" goes for
  // https, while ":80" stays there and goes for http. "%2E%2e" counts as "..", and ".." at the
  // root stays at the root. The case of the path is kept.
  const Case cases[] = {
      {"https://divadi.nl/k", "https://divadi.nl", "/k"},
      {"HTTPS://DIVADI.NL/k", "https://divadi.nl", "/k"},
      {"https://divadi.nl:443/k", "https://divadi.nl", "/k"},
      {"https://divadi.nl:0443/k", "https://divadi.nl", "/k"},
      {"https://divadi.nl:/k", "https://divadi.nl", "/k"},
      {"https://divadi.nl:80/k", "https://divadi.nl:80", "/k"},
      {"http://divadi.nl:80/", "http://divadi.nl", "/"},
      {"https://divadi.nl", "https://divadi.nl", "/"},
      {"https:divadi.nl/k", "https://divadi.nl", "/k"},
      {"https://divadi.nl\\k", "https://divadi.nl", "/k"},
      {"https://divadi.nl/./k", "https://divadi.nl", "/k"},
      {"https://divadi.nl/a/../k", "https://divadi.nl", "/k"},
      {"https://divadi.nl/../../k", "https://divadi.nl", "/k"},
      {"https://divadi.nl/a/%2E%2e/k", "https://divadi.nl", "/k"},
      {"https://divadi.nl/k/.", "https://divadi.nl", "/k/"},
      {"https://divadi.nl/k/..", "https://divadi.nl", "/"},
      {"https://divadi.nl/K", "https://divadi.nl", "/K"},
      {"https://divadi.nl/k?", "https://divadi.nl", "/k", true},
      {"https://divadi.nl/k#a?b", "https://divadi.nl", "/k"},
      {" https://divadi.nl/\tk\n ", "https://divadi.nl", "/k"},
      {"https://u:p@divadi.nl/k", "https://divadi.nl", "/k", false, true},
      {"https://a@b@divadi.nl/k", "https://divadi.nl", "/k", false, true},
      {"mailto:band@divadi.nl", "null", ""},
      {"divadi.nl/k", ""},
      {"https://", ""},
      {"https://divadi.nl:65536/k", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto url = read_url(c.text);
    if (c.origin.empty()) {
      EXPECT_FALSE(url) << c.text;
      // A refused text has no value to dereference below.
      continue;
    }
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(origin_of(*url), c.origin) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->query, c.query) << c.text;
    EXPECT_EQ(url->userinfo, c.userinfo) << c.text;
  }
}

}  // namespace
}  // namespace core::text
