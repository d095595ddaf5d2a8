#include "app/host_name.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Control characters go and at most `most` characters (not bytes) stay.
TEST(HostName, CleanTextDropsControlsAndCountsCharacters) {
  EXPECT_EQ(app::clean_text("a\tb\x7f"
                            "c",
                            40),
            "abc");
  EXPECT_EQ(app::clean_text("\xc2\x85x", 40), "x");  // U+0085
  EXPECT_EQ(app::clean_text("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(app::clean_text(std::string(50, 'n'), 40), std::string(40, 'n'));
}

// COMPUTERNAME wins over HOSTNAME; without either the system's name or the
// fallback answers, never an empty text.
TEST(HostName, EnvironmentOrder) {
  ::setenv("COMPUTERNAME", "Podium-pc", 1);
  ::setenv("HOSTNAME", "other", 1);
  EXPECT_EQ(app::host_name(), "Podium-pc");
  ::unsetenv("COMPUTERNAME");
  EXPECT_EQ(app::host_name(), "other");
  ::unsetenv("HOSTNAME");
  EXPECT_FALSE(app::host_name().empty());
}

}  // namespace
