#include "output/journal/packet_list.hpp"

#include <gtest/gtest.h>

#include "output/tests/journal_fixture.hpp"

namespace output::journal {
namespace {

using testing::packet;

// Copies share their packets until one changes them, by any writing
// access; the change never reaches the other copies.
TEST(PacketList, CopiesChangeApart) {
  const PacketList original{packet(0), packet(5)};
  struct {
    const char* name;
    void (*change)(PacketList&);
  } const cases[] = {
      {"element", [](PacketList& l) { l.front().bytes.push_back(0x7F); }},
      {"index", [](PacketList& l) { l[1].at_ms = 9; }},
      {"walk",
       [](PacketList& l) {
         for (auto& p : l) p.route = "Licht";
       }},
      {"append", [](PacketList& l) { l.push_back(packet(10)); }},
      {"clear", [](PacketList& l) { l.clear(); }},
  };
  for (const auto& c : cases) {
    PacketList copy = original;
    EXPECT_EQ(copy, original) << c.name;
    c.change(copy);
    EXPECT_NE(copy, original) << c.name;
    EXPECT_EQ(original.items(), (std::vector<Packet>{packet(0), packet(5)})) << c.name;
  }
  PacketList empty;
  empty.push_back(packet(0));
  EXPECT_EQ(empty, PacketList{packet(0)});  // equal by value, not only when shared
}

}  // namespace
}  // namespace output::journal
