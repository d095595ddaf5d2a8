#include "network/tickets/ticket_map.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace network::tickets {
namespace {

using namespace std::chrono_literals;
using core::json::Value;

constexpr std::string_view expired = "Voorstel verlopen of al gebruikt; vraag een nieuw voorstel";
constexpr std::string_view changed = "Gebruiker of verbinding gewijzigd; niets uitgevoerd";

const Clock::time_point start{std::chrono::hours(1)};

std::string make(TicketMap& map, const std::string& owner = "setlist:run", Clock::time_point at = start) {
  return create_ticket(map, owner, Value{{"epoch", 1}}, Value{{"path", "song/select"}}, at);
}

// The owner gets its snapshot and action back once, below 45 whole seconds;
// at 45.0 s the ticket fails and is gone all the same.
TEST(TicketMap, AgeBoundIsFortyFiveWholeSeconds) {
  TicketMap map;
  const std::string young = make(map);
  const auto taken = take_ticket(map, young, "setlist:run", start + 44900ms);
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_EQ(taken->snapshot, (Value{{"epoch", 1}}));
  EXPECT_EQ(taken->action, (Value{{"path", "song/select"}}));

  const std::string old = make(map);
  const auto late = take_ticket(map, old, "setlist:run", start + 45000ms);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, changed);
  EXPECT_TRUE(map.empty());
}

// A ticket is spent by any take: a second take by the owner, and the
// owner's take after another owner tried it, find nothing.
TEST(TicketMap, EveryTakeSpendsTheTicket) {
  TicketMap map;
  const std::string ticket = make(map);
  ASSERT_TRUE(take_ticket(map, ticket, "setlist:run", start));
  EXPECT_EQ(take_ticket(map, ticket, "setlist:run", start).error().message, expired);

  const std::string other = make(map);
  EXPECT_EQ(take_ticket(map, other, "mixlane:x", start).error().message, changed);
  EXPECT_EQ(take_ticket(map, other, "setlist:run", start).error().message, expired);
  // Owners compare as whole byte strings, not as prefixes.
  const std::string prefixed = make(map);
  EXPECT_EQ(take_ticket(map, prefixed, "setlist:ru", start).error().message, changed);
}

// With 32 live tickets the next creation empties the map first; fewer are
// all kept.
TEST(TicketMap, ThirtyTwoLiveTicketsAreClearedByTheNext) {
  TicketMap map;
  std::vector<std::string> tickets;
  for (int i = 0; i < 32; ++i) tickets.push_back(make(map));
  ASSERT_EQ(map.size(), 32U);
  const std::string newest = make(map);
  ASSERT_EQ(map.size(), 1U);
  EXPECT_TRUE(map.contains(newest));
  EXPECT_EQ(take_ticket(map, tickets.front(), "setlist:run", start).error().message, expired);
}

// A stale ticket stays until the next creation removes it; a younger one
// beside it survives that clean-up.
TEST(TicketMap, CreationPrunesOnlyStaleTickets) {
  TicketMap map;
  const std::string stale = make(map, "setlist:run", start);
  const std::string fresh = make(map, "setlist:run", start + 10s);
  ASSERT_EQ(map.size(), 2U);
  (void)make(map, "setlist:run", start + 45s);
  EXPECT_EQ(take_ticket(map, stale, "setlist:run", start + 45s).error().message, expired);
  EXPECT_TRUE(take_ticket(map, fresh, "setlist:run", start + 45s));
}

// Ticket texts are lower-case hyphenated version-4 UUIDs, different each time.
TEST(TicketMap, TicketsAreVersionFourUuidTexts) {
  TicketMap map;
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string first = make(map);
  const std::string second = make(map);
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace network::tickets
