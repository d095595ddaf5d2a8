#include "platform/http/refusal_log.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using platform::http::Refusal;
using platform::http::RefusalLog;
using std::chrono::milliseconds;
using std::chrono::seconds;

const RefusalLog::Clock::time_point t0{};

// The first refusal after a quiet interval is written at once; the next ones
// wait for the interval's end and come as one line, counted by kind.
TEST(RefusalLog, OneLineAnInterval) {
  RefusalLog log(seconds(10));
  EXPECT_EQ(log.note(Refusal::malformed, t0), "refused 1 request (1 malformed)");
  EXPECT_FALSE(log.next_deadline());

  EXPECT_FALSE(log.note(Refusal::unauthorised, t0 + seconds(1)));
  EXPECT_FALSE(log.note(Refusal::malformed, t0 + seconds(2)));
  EXPECT_FALSE(log.note(Refusal::gave_way, t0 + seconds(3)));
  EXPECT_EQ(log.next_deadline(), t0 + seconds(10));
  EXPECT_FALSE(log.tick(t0 + seconds(9)));
  EXPECT_EQ(log.tick(t0 + seconds(10)),
            "refused 3 requests (1 malformed, 1 without a valid token, 1 gave way to a newer connection)");
  EXPECT_FALSE(log.next_deadline());
  EXPECT_FALSE(log.tick(t0 + seconds(30)));

  // Quiet for an interval: the next one is written at once again.
  EXPECT_EQ(log.note(Refusal::no_slot, t0 + seconds(21)), "refused 1 request (1 no free connection)");
}

// A refusal that comes after a missed tick carries the waiting count with it.
TEST(RefusalLog, ALateRefusalWritesWhatWaited) {
  RefusalLog log(seconds(10));
  (void)log.note(Refusal::too_slow, t0);
  EXPECT_FALSE(log.note(Refusal::too_slow, t0 + seconds(5)));
  EXPECT_EQ(log.note(Refusal::too_large, t0 + seconds(15)), "refused 2 requests (1 too large, 1 too slow)");
  EXPECT_EQ(log.flush(), std::nullopt);
}

// Under a flood ticked as its owner would, the lines stay one an interval and
// together count every refusal.
TEST(RefusalLog, AFloodIsCountedInFewLines) {
  RefusalLog log(seconds(10));
  std::vector<std::string> lines;
  const auto keep = [&](std::optional<std::string> line) {
    if (line) lines.push_back(*line);
  };
  auto now = t0;
  for (int i = 0; i < 45'000; ++i, now += milliseconds(1)) {
    if (const auto due = log.next_deadline(); due && *due <= now) keep(log.tick(now));
    keep(log.note(i % 2 ? Refusal::malformed : Refusal::too_slow, now));
  }
  keep(log.flush());
  ASSERT_EQ(lines.size(), 6u);  // at 0, 10, 20, 30, 40 s and the rest
  std::size_t counted = 0;
  const std::regex total("^refused ([0-9]+) request");
  for (const auto& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(line, match, total)) << line;
    counted += std::stoul(match[1]);
  }
  EXPECT_EQ(counted, 45'000u);
}

}  // namespace
