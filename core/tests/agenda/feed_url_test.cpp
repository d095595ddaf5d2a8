#include "core/agenda/feed_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace core::agenda {
namespace {

const std::string use_ours = "Gebruik de HTTPS-agendafeed van www.divadi.example";

std::string verdict(std::string_view url) {
  const auto result = check_feed_url(url);
  return result.ok() ? "ok" : result.error().message;
}

// Only the maker's HTTPS feed passes, written any way a browser reads it.
TEST(FeedUrl, Rules) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://www.divadi.example/agenda/band.ics", "ok"},
      {"https://WWW.DIVADI.EXAMPLE/agenda?band=7", "ok"},
      {"HTTPS://www.divadi.example", "ok"},
      {"https://www.divadi.example:443/a.ics", "ok"},
      {"  https://www.divadi.example/a\t.ics\n", "ok"},
      {"https:\\\\www.divadi.example\\a.ics", "ok"},
      {"https://www%2Edivadi.example/a.ics", "ok"},
      {"http://www.divadi.example/a.ics", use_ours},
      {"https://evil.example/a.ics", use_ours},
      {"https://agenda.www.divadi.example/a.ics", use_ours},
      {"https://www.divadi.example.evil.example/a.ics", use_ours},
      {"https://www.divadi.example./a.ics", use_ours},
      {"https://user@www.divadi.example/a.ics", use_ours},
      {"https://user:pw@www.divadi.example/a.ics", use_ours},
      {"https://evil.example@www.divadi.example/", use_ours},
      {"https://www.divadi.example@evil.example/", use_ours},
      {"https://www.divadi.example:8443/a.ics", use_ours},
      {"https://www.divadi.example/a.ics#x", use_ours},
      {"mailto:band@www.divadi.example", use_ours},
      {"www.divadi.example/a.ics", "Agenda-adres ongeldig"},
      {"https://", "Agenda-adres ongeldig"},
      {"https://www.divadi.example:99999/", "Agenda-adres ongeldig"},
      {"https://www.divadi.example:44x/", "Agenda-adres ongeldig"},
      {"https://www divadi.example/", "Agenda-adres ongeldig"},
      {"", "Agenda-adres ongeldig"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(verdict(url), expected) << url;
}

// The length limit counts bytes and comes before every other rule.
TEST(FeedUrl, LengthLimit) {
  const std::string base = "https://www.divadi.example/";
  const std::string at_limit = base + std::string(max_feed_url_bytes - base.size(), 'a');
  EXPECT_EQ(verdict(at_limit), "ok");
  EXPECT_EQ(verdict(at_limit + "a"), "Agenda-adres is te lang");
  EXPECT_EQ(verdict(std::string(max_feed_url_bytes + 1, ' ')), "Agenda-adres is te lang");
}

}  // namespace
}  // namespace core::agenda
