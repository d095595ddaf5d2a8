#include "core/following/leader_clock.hpp"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/fake_platform_inputs.hpp"

namespace core::following {
namespace {

const std::string leader_a = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string leader_b = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

// A wall clock the test sets; random bytes as the shared fake draws them.
class Clock : public text::PlatformInputs {
 public:
  explicit Clock(std::uint64_t now_ms) : now_ms(now_ms) {}
  text::Uuid random_bytes() override { return random.random_bytes(); }
  std::uint64_t wall_clock_ms() override { return now_ms; }

  std::uint64_t now_ms;
  testing::FakeInputs random;
};

// The first stamp carries milliseconds 1 and the leader as its choice, and
// loses against any stamp the clock makes; a leader that is no UUID has none.
TEST(LeaderClock, InitialStamp) {
  const auto first = initial_leader_stamp(leader_a);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, (Leader{1, leader_a, 1, 0, leader_a}));
  EXPECT_TRUE(valid_leader_stamp(*first));
  Clock clock(2);
  const auto made = next_leader_stamp(std::nullopt, leader_b, clock);
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(newer_stamp(*made, *first));
  EXPECT_EQ(initial_leader_stamp("pc-1").error().message, "Leidende nummerkeuze ongeldig");
}

// Within one millisecond, and after the clock went back, the counter rises
// on the previous milliseconds; once the clock is ahead it restarts at 0.
// Each stamp has a fresh version-4 choice and is newer than the one before.
TEST(LeaderClock, HybridClock) {
  Clock clock(1'700'000'000'000);
  const auto first = next_leader_stamp(std::nullopt, leader_a, clock);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->milliseconds, 1'700'000'000'000u);
  EXPECT_EQ(first->counter, 0u);
  const auto same_ms = next_leader_stamp(*first, leader_a, clock);
  ASSERT_TRUE(same_ms.ok());
  EXPECT_EQ(same_ms->milliseconds, first->milliseconds);
  EXPECT_EQ(same_ms->counter, 1u);
  EXPECT_NE(same_ms->choice, first->choice);
  EXPECT_EQ(same_ms->choice[14], '4');
  clock.now_ms = 1'600'000'000'000;
  const auto behind = next_leader_stamp(*same_ms, leader_b, clock);
  ASSERT_TRUE(behind.ok());
  EXPECT_EQ(behind->milliseconds, first->milliseconds);
  EXPECT_EQ(behind->counter, 2u);
  EXPECT_EQ(behind->leader, leader_b);
  clock.now_ms = 1'800'000'000'000;
  const auto ahead = next_leader_stamp(*behind, leader_b, clock);
  ASSERT_TRUE(ahead.ok());
  EXPECT_EQ(ahead->milliseconds, 1'800'000'000'000u);
  EXPECT_EQ(ahead->counter, 0u);
  for (const auto* pair : {&*first, &*same_ms, &*behind}) EXPECT_TRUE(newer_stamp(*ahead, *pair));
  EXPECT_TRUE(newer_stamp(*behind, *same_ms));
  EXPECT_TRUE(newer_stamp(*same_ms, *first));
}

// A full counter stops the clock until the wall clock passes its millisecond;
// a clock before 1970 counts as 1.
TEST(LeaderClock, FullCounterAndEarlyClock) {
  Clock clock(5'000);
  const Leader full{1, leader_a, 5'000, UINT32_MAX, leader_b};
  EXPECT_EQ(next_leader_stamp(full, leader_a, clock).error().message, "Leiderkeuzeklok is vol");
  clock.now_ms = 5'001;
  const auto passed = next_leader_stamp(full, leader_a, clock);
  ASSERT_TRUE(passed.ok());
  EXPECT_EQ(passed->counter, 0u);
  clock.now_ms = 0;
  const auto early = next_leader_stamp(std::nullopt, leader_a, clock);
  ASSERT_TRUE(early.ok());
  EXPECT_EQ(early->milliseconds, 1u);
}

// An invalid previous stamp, a leader that is no UUID and a clock past the
// stamps' range make no stamp.
TEST(LeaderClock, Refusals) {
  Clock clock(5'000);
  for (const Leader& previous :
       {Leader{2, leader_a, 10, 0, leader_b}, Leader{1, leader_a, 0, 0, leader_b},
        Leader{1, leader_a, max_stamp_milliseconds + 1, 0, leader_b}, Leader{1, "pc-1", 10, 0, leader_b}})
    EXPECT_EQ(next_leader_stamp(previous, leader_a, clock).error().message, "Leidende nummerkeuze ongeldig");
  EXPECT_EQ(next_leader_stamp(std::nullopt, "pc-1", clock).error().message, "Leidende nummerkeuze ongeldig");
  clock.now_ms = max_stamp_milliseconds + 1;
  EXPECT_EQ(next_leader_stamp(std::nullopt, leader_a, clock).error().message, "Leidende nummerkeuze ongeldig");
}

// A received stamp replaces the kept one unless the kept one is newer; an
// invalid one is refused before any comparison, however new it claims to be.
TEST(LeaderClock, KeepNewerChecksReceived) {
  std::optional<Leader> kept;
  const Leader older{1, leader_a, 10, 0, leader_b};
  const Leader newer{1, leader_a, 10, 1, leader_b};
  EXPECT_TRUE(*keep_newer_stamp(kept, older));
  EXPECT_TRUE(*keep_newer_stamp(kept, newer));
  EXPECT_FALSE(*keep_newer_stamp(kept, older));
  EXPECT_EQ(kept, newer);
  for (const Leader& bad :
       {Leader{1, leader_a, max_stamp_milliseconds + 1, 0, leader_b}, Leader{2, leader_a, 99, 0, leader_b},
        Leader{1, "x", 99, 0, leader_b}, Leader{1, leader_a, 99, 0, "x"}}) {
    const auto taken = keep_newer_stamp(kept, bad);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().message, "Leidende nummerkeuze ongeldig");
    EXPECT_EQ(kept, newer);
  }
}

// Two devices that receive the same stamps, each in its own random order and
// with stamps that tie on every member but one, keep the same stamp: the
// newest valid one. Invalid stamps never win.
TEST(LeaderClock, DevicesConverge) {
  const std::vector<Leader> stamps{
      {1, leader_a, 100, 0, leader_b}, {1, leader_a, 100, 1, leader_a},
      {1, leader_b, 100, 1, leader_a}, {1, leader_a, 100, 1, leader_b},
      {1, leader_b, 100, 1, leader_b}, {1, leader_b, 99, 7, leader_b},
      {2, leader_b, 500, 0, leader_b}, {1, leader_b, max_stamp_milliseconds + 1, 0, leader_b},
  };
  const Leader newest = stamps[4];
  std::mt19937 shuffle(20240611);
  for (int round = 0; round < 200; ++round) {
    std::vector<Leader> to_a = stamps, to_b = stamps;
    std::shuffle(to_a.begin(), to_a.end(), shuffle);
    std::shuffle(to_b.begin(), to_b.end(), shuffle);
    std::optional<Leader> device_a, device_b;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
      (void)keep_newer_stamp(device_a, to_a[i]);
      (void)keep_newer_stamp(device_b, to_b[i]);
      // Now and then the devices exchange what they keep.
      if (i % 3 == 2 && device_a && device_b) {
        (void)keep_newer_stamp(device_a, *device_b);
        (void)keep_newer_stamp(device_b, *device_a);
      }
    }
    ASSERT_EQ(device_a, newest) << "round " << round;
    ASSERT_EQ(device_b, newest) << "round " << round;
  }
}

}  // namespace
}  // namespace core::following
