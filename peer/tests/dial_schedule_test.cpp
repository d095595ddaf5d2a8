#include "peer/discovery/dial_schedule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace peer {
namespace {

using namespace std::chrono_literals;
using Time = DialSchedule::Time;

const Time start = Time{} + 1000h;

Seed at(std::uint8_t last, std::uint16_t port = 17768) { return Seed{{192, 168, 1, last}, port}; }

std::string device_id(int i) {
  const std::string digits = std::to_string(i);
  return "6f9619ff-8b86-4011-b42d-" + std::string(12 - digits.size(), '0') + digits;
}

Announcement beacon(int device, Seed address) { return Announcement{device_id(device), address}; }

// The first pass of a cycle dials every seed at once; a due address comes
// round again only after more than 1.5 s, and never more than four sessions
// run at once.
TEST(DialSchedule, SeedsAndPacing) {
  DialSchedule schedule;
  schedule.start_cycle({at(5), at(3), at(5), at(1, 2000), at(1, 1999), at(9)}, start);
  EXPECT_EQ(schedule.size(), 5u);  // the seed given twice counts once
  EXPECT_EQ(schedule.take_due(start, 0), (std::vector<Seed>{at(1, 1999), at(1, 2000), at(3), at(5)}));
  EXPECT_EQ(schedule.take_due(start, 4), std::vector<Seed>{});  // four running: at(9) waits its turn
  EXPECT_EQ(schedule.take_due(start + 75ms, 3), std::vector<Seed>{at(9)});
  EXPECT_EQ(schedule.take_due(start + 1500ms, 0), std::vector<Seed>{});  // exactly 1.5 s is not enough
  EXPECT_EQ(schedule.take_due(start + 1501ms, 2).size(), 2u);
}

// Beacons add their address while there is room; a known id that moves
// replaces its old address; the table takes at most 16 ids.
TEST(DialSchedule, Beacons) {
  DialSchedule schedule;
  schedule.start_cycle({}, start);
  schedule.on_beacon(beacon(1, at(10)), start);
  EXPECT_TRUE(schedule.contains(at(10)));
  EXPECT_EQ(schedule.take_due(start, 0), std::vector<Seed>{at(10)});
  schedule.on_beacon(beacon(1, at(10)), start + 100ms);
  EXPECT_EQ(schedule.take_due(start + 200ms, 0), std::vector<Seed>{});  // keeps its last attempt
  schedule.on_beacon(beacon(1, at(11)), start + 300ms);
  EXPECT_FALSE(schedule.contains(at(10)));
  EXPECT_TRUE(schedule.contains(at(11)));

  for (int i = 2; i <= 16; ++i) schedule.on_beacon(beacon(i, at(static_cast<std::uint8_t>(20 + i))), start + 1s);
  EXPECT_EQ(schedule.beacon_ids(), 16u);
  EXPECT_EQ(schedule.size(), 16u);
  schedule.on_beacon(beacon(17, at(99)), start + 1s);
  EXPECT_EQ(schedule.beacon_ids(), 16u);
  EXPECT_FALSE(schedule.contains(at(99)));
}

// `changed` makes every known device due at once, adding it while there is
// room and otherwise only refreshing one already held.
TEST(DialSchedule, Changed) {
  DialSchedule schedule;
  schedule.start_cycle({at(1)}, start);
  (void)schedule.take_due(start, 0);
  schedule.on_changed({at(2), at(1)}, start + 100ms);
  EXPECT_EQ(schedule.take_due(start + 100ms, 0), (std::vector<Seed>{at(1), at(2)}));

  std::vector<Seed> many;
  for (std::uint8_t i = 1; i <= 20; ++i) many.push_back(at(i));
  schedule.on_changed(many, start + 200ms);
  EXPECT_EQ(schedule.size(), 16u);
  EXPECT_FALSE(schedule.contains(at(17)));
}

// Sixteen forged beacons fill the table once; after they go quiet for a few
// seconds a real device's beacon gets in and is dialed. A seed and a device
// that completed a session keep their place however long they are silent.
TEST(DialSchedule, ForgedBeaconsLeave) {
  DialSchedule schedule;
  schedule.start_cycle({at(200)}, start);
  for (int i = 1; i <= 16; ++i)
    schedule.on_beacon(beacon(i, Seed{{10, 0, 0, static_cast<std::uint8_t>(i)}, 17768}), start);
  EXPECT_EQ(schedule.beacon_ids(), 16u);
  EXPECT_EQ(schedule.size(), 16u);                      // the seed and fifteen forged addresses
  schedule.mark_completed(Seed{{10, 0, 0, 1}, 17768});  // this one really answered

  const Announcement real = beacon(99, at(50));
  schedule.expire(start + 1s);
  schedule.on_beacon(real, start + 1s);
  EXPECT_FALSE(schedule.contains(at(50)));  // still locked out

  schedule.expire(start + beacon_stale_after - 1ms);
  EXPECT_EQ(schedule.beacon_ids(), 16u);
  schedule.expire(start + beacon_stale_after);
  EXPECT_EQ(schedule.beacon_ids(), 1u);
  EXPECT_TRUE(schedule.contains(at(200)));
  EXPECT_TRUE(schedule.contains(Seed{{10, 0, 0, 1}, 17768}));
  EXPECT_EQ(schedule.size(), 2u);

  schedule.on_beacon(real, start + beacon_stale_after + 1s);
  EXPECT_TRUE(schedule.contains(at(50)));
  const auto due = schedule.take_due(start + beacon_stale_after + 1s, 0);
  EXPECT_NE(std::find(due.begin(), due.end(), at(50)), due.end());

  // A device that keeps announcing itself stays, even if it never answers.
  schedule.expire(start + beacon_stale_after + 6s);
  EXPECT_TRUE(schedule.contains(at(50)));
  schedule.on_beacon(real, start + beacon_stale_after + 6s);
  schedule.expire(start + beacon_stale_after + 11s);
  EXPECT_TRUE(schedule.contains(at(50)));
}

}  // namespace
}  // namespace peer
