#include "network/diagnostics/redact.hpp"

#include <gtest/gtest.h>

namespace network::diagnostics {
namespace {

std::string repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Each pattern in its place in the order, and the cuts before and after.
TEST(Redact, ReplacesWhatLooksLikeASecretOrAnAddress) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"\x01\x02\t", ""},
      {"een\nregel", "eenregel"},
      {"versie 0.9.56", "versie 0.9.56"},
      {"nummer 123456 en 12345", "nummer [weggefilterd] en 12345"},
      {"12:30:45 klaar", "[weggefilterd] klaar"},
      {"datum 2024-01-15 ok", "datum [weggefilterd] ok"},
      {"Fout bij 192.168.1.20:17768 verbinding", "Fout bij [weggefilterd] verbinding"},
      {"mac aa:bb:cc:dd:ee:ff en AA-BB-CC-DD-EE-FF", "mac [weggefilterd] en [weggefilterd]"},
      {"id 3f2b8c1e-aaaa-4bbb-8ccc-123456789012", "id 3f2b8c1e-aaaa-4bbb-8ccc-[weggefilterd]"},
      {"songtekst: la la\nen verder", "[weggefilterd]"},
      {"pad C:\\Users\\x\\bestand.txt <b>", "pad [weggefilterd]<b>"},
      {"token=abc123,rest", "[weggefilterd],rest"},
      {"Wachtwoord: geheim daarna", "[weggefilterd] daarna"},
      {"koppelcode #AB12 klaar", "[weggefilterd] klaar"},
      {"zie https://divadi.nl/x?y=1 nu", "zie [weggefilterd] nu"},
      {"peer divadi-peer-1:abc, daarna", "peer [weggefilterd], daarna"},
      {"mail anna@example.com nu", "mail [weggefilterd] nu"},
      {repeat("a", 40), "[weggefilterd]"},
      {"al [weggefilterd] hier", "al [weggefilterd] hier"},
      {"“" + repeat("x ", 20) + "”", "[weggefilterd]"},
      {"-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY----- na", "[weggefilterd] na"},
      {repeat("ja ", 1000), repeat("ja ", 100)},
      {repeat("a", 2040) + " " + repeat("ja ", 400), "[weggefilterd] ja ja j"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact(c.in), c.out) << c.in.substr(0, 80);
}

TEST(Redact, CountsCharactersNotBytes) {
  const std::string out = redact(repeat("é ", 400));
  EXPECT_EQ(out, repeat("é ", 150));
  EXPECT_EQ(redact("\xff\xfe"), "[weggefilterd]");
}

TEST(Redact, LinesKeepTextsOnly) {
  const auto lines = redact_lines(core::json::Value{"een", 5, "\x01", nullptr, "twee"});
  EXPECT_EQ(lines, (std::vector<std::string>{"een", "", "twee"}));
  EXPECT_TRUE(redact_lines(core::json::Value("los")).empty());
}

}  // namespace
}  // namespace network::diagnostics
