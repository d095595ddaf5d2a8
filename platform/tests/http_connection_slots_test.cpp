#include "platform/http/connection_slots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::http::ConnectionSlots;
using std::chrono::seconds;

const ConnectionSlots::Clock::time_point t0{};

// A table of `capacity` and the names of the connections that gave way.
struct Table {
  explicit Table(std::size_t capacity) : slots(capacity) {}

  std::optional<ConnectionSlots::Slot> admit(const std::string& name, ConnectionSlots::Clock::time_point now) {
    return slots.admit(now, [this, name] { gave_way.push_back(name); });
  }

  ConnectionSlots slots;
  std::vector<std::string> gave_way;
};

// When full, the connection that has waited longest for a request gives way,
// whenever it was admitted; busy ones never do.
TEST(ConnectionSlots, TheLongestWaitingGivesWay) {
  Table table(3);
  auto a = table.admit("a", t0);
  auto b = table.admit("b", t0 + seconds(1));
  auto c = table.admit("c", t0 + seconds(2));
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(table.gave_way.empty());

  a->waiting(t0 + seconds(5));  // answered, and waits again on a kept-alive connection
  b->busy();                    // its request is complete
  auto d = table.admit("d", t0 + seconds(6));
  ASSERT_TRUE(d);
  EXPECT_EQ(table.gave_way, std::vector<std::string>{"c"});

  auto e = table.admit("e", t0 + seconds(7));
  ASSERT_TRUE(e);
  EXPECT_EQ(table.gave_way, (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(table.slots.taken(), 3u);
}

// With every connection busy the newcomer is refused and nobody gives way;
// a connection that ends frees its slot.
TEST(ConnectionSlots, BusyConnectionsKeepTheirSlots) {
  Table table(2);
  auto a = table.admit("a", t0);
  auto b = table.admit("b", t0);
  a->busy();
  b->busy();
  EXPECT_FALSE(table.admit("c", t0 + seconds(100)));
  EXPECT_TRUE(table.gave_way.empty());

  a.reset();
  EXPECT_EQ(table.slots.taken(), 1u);
  EXPECT_TRUE(table.admit("d", t0 + seconds(100)));
  EXPECT_TRUE(table.gave_way.empty());
}

// A connection that gave way holds nothing: what it does afterwards (waiting
// again, ending) leaves the newcomer's slot alone.
TEST(ConnectionSlots, ADisplacedSlotIsInert) {
  Table table(1);
  auto a = table.admit("a", t0);
  auto b = table.admit("b", t0 + seconds(1));
  ASSERT_TRUE(b);
  EXPECT_EQ(table.gave_way, std::vector<std::string>{"a"});

  a->waiting(t0);  // would make it the longest waiting again
  b->busy();
  a.reset();
  EXPECT_EQ(table.slots.taken(), 1u);
  EXPECT_FALSE(table.admit("c", t0 + seconds(2)));  // b is busy and still counted
}

// A slot moved into another place is given back once, by its last owner.
TEST(ConnectionSlots, AMovedSlotIsGivenBackOnce) {
  Table table(2);
  auto a = table.admit("a", t0);
  ConnectionSlots::Slot held = std::move(*a);
  a.reset();
  EXPECT_EQ(table.slots.taken(), 1u);
  held = ConnectionSlots::Slot();
  EXPECT_EQ(table.slots.taken(), 0u);
}

}  // namespace
