/*
 * Gives addresses to check_feed_url and compares its verdict, as one string, with the expected
 * message. Text that is no URL gets one message, a well-formed URL other than the maker's feed
 * another, and an overlong one a third.
 */
#include "core/agenda/feed_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace core::agenda {
namespace {

const std::string use_ours = "Gebruik de HTTPS-agendafeed van divadi.nl";

std::string verdict(std::string_view url) {
  const auto result = check_feed_url(url);
  return result.ok() ? "ok" : result.error().message;
}

// Only the maker's HTTPS feed passes, written any way a browser reads it.
TEST(FeedUrl, Rules) {
  // Letter case, the default port, backslashes and an encoded dot make no difference, but the host
  // must match as a whole: a subdomain or a closing dot is refused. Port 8443 is valid but not the
  // feed's; 99999 is above 65535 and so no port.
  const std::pair<std::string, std::string> cases[] = {
      {"https://divadi.nl/agenda/band.ics", "ok"},
      {"https://DIVADI.NL/agenda?band=7", "ok"},
      {"HTTPS://divadi.nl", "ok"},
      {"https://divadi.nl:443/a.ics", "ok"},
      {"  https://divadi.nl/a\t.ics\n", "ok"},
      {"https:\\\\divadi.nl\\a.ics", "ok"},
      {"https://divadi%2Enl/a.ics", "ok"},
      {"http://divadi.nl/a.ics", use_ours},
      {"https://evil.example/a.ics", use_ours},
      {"https://agenda.divadi.nl/a.ics", use_ours},
      {"https://divadi.nl.evil.example/a.ics", use_ours},
      {"https://divadi.nl./a.ics", use_ours},
      {"https://user@divadi.nl/a.ics", use_ours},
      {"https://user:pw@divadi.nl/a.ics", use_ours},
      {"https://evil.example@divadi.nl/", use_ours},
      {"https://divadi.nl@evil.example/", use_ours},
      {"https://divadi.nl:8443/a.ics", use_ours},
      {"https://divadi.nl/a.ics#x", use_ours},
      {"mailto:band@divadi.nl", use_ours},
      {"divadi.nl/a.ics", "Agenda-adres ongeldig"},
      {"https://", "Agenda-adres ongeldig"},
      {"https://divadi.nl:99999/", "Agenda-adres ongeldig"},
      {"https://divadi.nl:44x/", "Agenda-adres ongeldig"},
      {"https://divadi .nl/", "Agenda-adres ongeldig"},
      {"", "Agenda-adres ongeldig"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(verdict(url), expected) << url;
}

// The length limit counts bytes and comes before every other rule.
TEST(FeedUrl, LengthLimit) {
  const std::string base = "https://divadi.nl/";
  // base is 18 bytes, so the padding brings the address to the limit exactly.
  const std::string at_limit = base + std::string(max_feed_url_bytes - base.size(), 'a');
  EXPECT_EQ(verdict(at_limit), "ok");
  EXPECT_EQ(verdict(at_limit + "a"), "Agenda-adres is te lang");
  // Blanks around an address are dropped, so if the length were checked later this would count as
  // empty and get the other message.
  EXPECT_EQ(verdict(std::string(max_feed_url_bytes + 1, ' ')), "Agenda-adres is te lang");
}

}  // namespace
}  // namespace core::agenda
