/*
 * Pins the discovery datagram from both ends: the exact text a device writes, and the received
 * text it takes as coming from a peer of its band. beacon_text and read_beacon are checked against
 * each other, while accept_beacon adds the sender's address, the own id and the own group to the
 * decision. The datagrams offered to accept_beacon are written by hand and not by beacon_text, so
 * a mistake shared by writer and reader still shows. No socket is involved; sender and datagram
 * are plain arguments.
 */
#include "peer/discovery/beacon.hpp"

#include <gtest/gtest.h>

#include <string>

namespace peer {
namespace {

const std::string own = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string other = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string group = "0123456789abcdef0123456789abcdef";
constexpr std::array<std::uint8_t, 4> lan{192, 168, 1, 20};

// Nothing is escaped here, so the id and group must hold no quotes or backslashes. Port and
// version are plain ints so that the tables can write 65536 and 256.
std::string beacon_of(const std::string& id, const std::string& g, int port, int version = 1) {
  return R"({"version":)" + std::to_string(version) + R"(,"id":")" + id + R"(","group":")" + g + R"(","port":)" +
         std::to_string(port) + "}";
}

// The datagram this device sends: members in order, no white space.
TEST(Beacon, SentText) {
  EXPECT_EQ(beacon_text(Beacon{1, own, group, 17768}),
            R"({"version":1,"id":")" + own + R"(","group":")" + group + R"(","port":17768})");
  // An empty group is still written as a member, not left out.
  EXPECT_EQ(beacon_text(Beacon{1, own, "", 40000}), R"({"version":1,"id":")" + own + R"(","group":"","port":40000})");
  EXPECT_EQ(read_beacon(beacon_text(Beacon{1, own, group, 17768})), (Beacon{1, own, group, 17768}));
}

// Which senders pass: only the local IPv4 ranges.
TEST(Beacon, Senders) {
  const std::string datagram = beacon_of(other, group, 17768);
  struct Case {
    std::array<std::uint8_t, 4> sender;
    bool passes;
  } cases[] = {
      {{10, 1, 2, 3}, true},       {{127, 0, 0, 1}, true},   {{169, 254, 9, 9}, true}, {{172, 16, 0, 1}, true},
      {{172, 31, 255, 255}, true}, {{192, 168, 1, 1}, true}, {{172, 32, 0, 1}, false}, {{169, 253, 0, 1}, false},
      {{192, 169, 0, 1}, false},   {{8, 8, 8, 8}, false},    {{172, 15, 0, 9}, false},
  };
  for (const auto& c : cases) {
    const auto accepted = accept_beacon(c.sender, datagram, own, group);
    EXPECT_EQ(accepted.has_value(), c.passes) << int(c.sender[0]) << "." << int(c.sender[1]);
    if (accepted) {
      EXPECT_EQ(accepted->id, other);
      // The address comes from the sender and the port from the datagram's text.
      EXPECT_EQ(accepted->address, (Seed{c.sender, 17768}));
    }
  }
}

// Which datagrams are beacons of this band from another device.
TEST(Beacon, Datagrams) {
  // Left open, without port and closing brace, so that rows can add a missing, doubled or mistyped
  // port.
  const std::string body = R"("version":1,"id":")" + other + R"(","group":")" + group + R"(")";
  struct Case {
    const char* what;
    std::string datagram;
    bool passes;
  } cases[] = {
      {"plain", beacon_of(other, group, 17768), true},
      {"white space around", "\n " + beacon_of(other, group, 17768) + " \t", true},
      {"members in another order", R"({"port":2000,"group":")" + group + R"(","id":")" + other + R"(","version":1})",
       true},
      {"array form", "[1,\"" + other + "\",\"" + group + "\",2000]", true},
      {"array of three", "[1,\"" + other + "\",\"" + group + "\"]", false},
      {"port 1024", beacon_of(other, group, 1024), true},
      {"port 1023", beacon_of(other, group, 1023), false},
      {"port 65536", beacon_of(other, group, 65536), false},
      {"version 2", beacon_of(other, group, 2000, 2), false},
      {"version 256", beacon_of(other, group, 2000, 256), false},
      {"own id", beacon_of(own, group, 2000), false},
      {"id no UUID", beacon_of("tab-1", group, 2000), false},
      {"id of 32 digits", beacon_of("1c9f7a2d4b2e4f3c8a11bbccddeeff00", group, 2000), true},
      {"another band", beacon_of(other, std::string(32, 'f'), 2000), false},
      {"group in capitals", beacon_of(other, "0123456789ABCDEF0123456789ABCDEF", 2000), false},
      {"no group", beacon_of(other, "", 2000), false},
      {"extra member", "{" + body + R"(,"port":2000,"name":"x"})", false},
      {"missing port", "{" + body + "}", false},
      {"port twice", "{" + body + R"(,"port":2000,"port":2001})", false},
      {"port as text", "{" + body + R"(,"port":"2000"})", false},
      {"text after it", beacon_of(other, group, 2000) + "x", false},
      {"past the buffer", beacon_of(other, group, 2000) + std::string(1'024, ' '), false},
      {"not JSON", "hallo", false},
  };
  // White space after a beacon passes in an earlier row, so the row with 1'024 spaces is refused
  // for its length.
  for (const auto& c : cases) EXPECT_EQ(accept_beacon(lan, c.datagram, own, group).has_value(), c.passes) << c.what;
}

// The array form reads up to the datagram limit, even when the object form
// of the same values (longer by its member names) would not fit and so
// would not read.
TEST(Beacon, ArrayNearTheLimit) {
  // Each \x01 takes six characters in JSON, so the id is 70 * 6 + 569 = 989 characters long. The
  // array form adds 14 and makes 1'003; the object form adds 44 and makes 1'033.
  const std::string id = std::string(70, '\x01') + std::string(569, 'a');
  std::string escaped;
  for (int i = 0; i < 70; ++i) escaped += "\\u0001";
  const std::string datagram = "[1,\"" + escaped + std::string(569, 'a') + "\",\"\",1024]";
  ASSERT_EQ(datagram.size(), 1'003u);
  // read_beacon takes an id that is no UUID; that rule is applied by accept_beacon.
  EXPECT_EQ(read_beacon(datagram), (Beacon{1, id, "", 1024}));
  const std::string written = beacon_text(Beacon{1, id, "", 1024});
  EXPECT_GT(written.size(), max_beacon_bytes);
  EXPECT_FALSE(read_beacon(written));
}

// A device without a band key sends and accepts only the empty group.
TEST(Beacon, WithoutBandKey) {
  EXPECT_TRUE(accept_beacon(lan, beacon_of(other, "", 2000), own, ""));
  EXPECT_FALSE(accept_beacon(lan, beacon_of(other, group, 2000), own, ""));
}

}  // namespace
}  // namespace peer
