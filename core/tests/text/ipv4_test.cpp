/*
 * Checks that IPv4 text parses only as four decimal numbers from 0 to 255 without leading zeros,
 * and that the four bytes print back in dotted form.
 */
#include "core/text/ipv4.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// Dotted decimal and nothing else.
TEST(Ipv4Text, Parse) {
  EXPECT_EQ(text::parse_ipv4_text("192.168.1.20"), (text::Ipv4{192, 168, 1, 20}));
  EXPECT_EQ(text::parse_ipv4_text("0.0.0.0"), (text::Ipv4{0, 0, 0, 0}));
  EXPECT_EQ(text::parse_ipv4_text("255.255.255.255"), (text::Ipv4{255, 255, 255, 255}));
  for (const char* bad : {"", "1.2.3", "1.2.3.4.", ".1.2.3.4", "1..2.3", "01.2.3.4", "1.2.3.256", "1.2.3.1000",
                          "1.2.3.4 ", "a.b.c.d", "1.2.3.-4", "1.2.3.0x1", "1234.1.1.1"})
    EXPECT_FALSE(text::parse_ipv4_text(bad)) << bad;
  // The explicit length of 8 keeps the NUL in the view; from a plain literal the text would end
  // before it and parse.
  EXPECT_FALSE(text::parse_ipv4_text(std::string_view("1.2.3.4\0", 8)));
  EXPECT_EQ(text::ipv4_text({10, 0, 200, 5}), "10.0.200.5");
}

}  // namespace
}  // namespace core
