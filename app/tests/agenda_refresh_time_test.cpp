#include "app/show_api/agenda_refresh_time.hpp"

#include <gtest/gtest.h>

namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// The fraction is left out when it is zero and otherwise is the shortest
// of 3, 6 or 9 digits that is exact; the offset is always written out.
TEST(FetchedAtText, WritesTheShortestExactFraction) {
  const struct {
    std::int64_t nanos;
    const char* text;
  } cases[] = {
      {0, "2030-08-01T18:00:00+00:00"},
      {500'000'000, "2030-08-01T18:00:00.500+00:00"},
      {1'000'000, "2030-08-01T18:00:00.001+00:00"},
      {123'456'000, "2030-08-01T18:00:00.123456+00:00"},
      {1'000, "2030-08-01T18:00:00.000001+00:00"},
      {1, "2030-08-01T18:00:00.000000001+00:00"},
      {999'999'999, "2030-08-01T18:00:00.999999999+00:00"},
  };
  const system_clock::time_point base{seconds(1911837600)};
  for (const auto& c : cases)
    EXPECT_EQ(app::fetched_at_text(base + std::chrono::duration_cast<system_clock::duration>(nanoseconds(c.nanos))),
              c.text)
        << c.nanos;
}

}  // namespace
