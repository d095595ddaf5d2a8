#include "network/diagnostics/log_store.hpp"

#include <gtest/gtest.h>

namespace network::diagnostics {
namespace {

using Lines = std::vector<std::string>;

// Compared after redaction: neighbours that redact alike are kept once.
TEST(LogStore, KeepsRedactedLinesWithoutRepeats) {
  LogStore store;
  EXPECT_EQ(store.lines("zezododa"), Lines{});
  store.capture("Fout bij 192.168.1.20:17768 verbinding");
  store.capture("code 123456 fout");
  store.capture("code 654321 fout");
  store.capture("\x01\x02");
  store.capture("A");
  store.capture("A");
  store.capture("code 111111 fout");
  EXPECT_EQ(store.lines("zezododa"),
            (Lines{"Fout bij [weggefilterd] verbinding", "code [weggefilterd] fout", "A", "code [weggefilterd] fout"}));
  EXPECT_EQ(store.lines("mixlane"), Lines{});
  EXPECT_EQ(store.lines("Zezododa"), Lines{});
}

TEST(LogStore, KeepsTheNewestThirtyShortened) {
  LogStore store;
  for (int i = 0; i < 31; ++i)
    store.capture("melding " + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i % 10));
  const auto lines = store.lines("zezododa");
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines.front(), "melding b1");
  EXPECT_EQ(lines.back(), "melding e0");
  std::string spaced;
  for (int i = 0; i < 1250; ++i) spaced += "x ";
  store.capture(spaced);
  EXPECT_EQ(store.lines("zezododa").back(), spaced.substr(0, 300));
}

}  // namespace
}  // namespace network::diagnostics
