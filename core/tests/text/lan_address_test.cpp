/*
 * Checks which IPv4 addresses count as local: those under 10, 172.16 to 172.31, 192.168 and
 * 169.254. Failures print the address through ipv4_text.
 */
#include "core/text/lan_address.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// The edges of the four ranges, and what lies just beside them.
TEST(LanAddress, Ranges) {
  for (const text::Ipv4 lan : {text::Ipv4{10, 0, 0, 0}, text::Ipv4{10, 255, 255, 255}, text::Ipv4{172, 16, 0, 1},
                               text::Ipv4{172, 31, 255, 254}, text::Ipv4{192, 168, 0, 1}, text::Ipv4{169, 254, 3, 4}})
    EXPECT_TRUE(text::is_lan_address(lan)) << text::ipv4_text(lan);
  for (const text::Ipv4 other : {text::Ipv4{127, 0, 0, 1}, text::Ipv4{172, 15, 0, 1}, text::Ipv4{172, 32, 0, 1},
                                 text::Ipv4{192, 169, 0, 1}, text::Ipv4{169, 253, 0, 1}, text::Ipv4{8, 8, 8, 8},
                                 text::Ipv4{11, 0, 0, 1}})
    EXPECT_FALSE(text::is_lan_address(other)) << text::ipv4_text(other);
}

}  // namespace
}  // namespace core
