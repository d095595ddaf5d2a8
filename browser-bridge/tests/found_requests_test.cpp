#include "browser-bridge/onboarding_discovery/found_requests.hpp"

#include <gtest/gtest.h>

namespace browser_bridge::onboarding_discovery {
namespace {

using core::json::Value;
using platform::mdns::ServiceRemoved;
using platform::mdns::ServiceResolved;

constexpr std::uint64_t now = 1'700'000'000'000;
const std::string request_id(64, 'a');

TEST(FoundRequests, ValidityRule) {
  const Announcement good{request_id, "Femkes laptop", "0a1B2c3D", now + 600'000};
  EXPECT_TRUE(is_valid(good, now));
  const auto with = [&](auto change) {
    Announcement changed = good;
    change(changed);
    return is_valid(changed, now);
  };
  EXPECT_TRUE(with([](Announcement& a) { a.request = std::string(64, 'F'); }));
  EXPECT_TRUE(with([](Announcement& a) { a.name = std::string(40, 'n'); }));
  EXPECT_TRUE(with([](Announcement& a) { a.name = "één" + std::string(37, 'n'); }));
  EXPECT_TRUE(with([](Announcement& a) { a.expires_ms = now + longest_expiry_ms; }));
  EXPECT_TRUE(with([](Announcement& a) { a.expires_ms = now + 1; }));
  EXPECT_FALSE(with([](Announcement& a) { a.request = std::string(63, 'a'); }));
  EXPECT_FALSE(with([](Announcement& a) { a.request = std::string(63, 'a') + "g"; }));
  EXPECT_FALSE(with([](Announcement& a) { a.name = std::string(41, 'n'); }));
  EXPECT_FALSE(with([](Announcement& a) { a.name = ""; }));
  EXPECT_FALSE(with([](Announcement& a) { a.name = "a\tb"; }));
  EXPECT_FALSE(with([](Announcement& a) { a.name = "a\nb"; }));
  EXPECT_FALSE(with([](Announcement& a) { a.name = "a\xc2\x85"; }));  // U+0085
  EXPECT_FALSE(with([](Announcement& a) { a.name = "\xff"; }));
  // Broken UTF-8 at the start, in the middle and at the end of a name.
  for (const std::string name : {"\xC9" "Anna", "An\xCDna", "Anna\xE9", "Anna\xE2\x80"})
    EXPECT_FALSE(with([&](Announcement& a) { a.name = name; })) << name;
  EXPECT_FALSE(with([](Announcement& a) { a.proof = "0a1b2c3"; }));
  EXPECT_FALSE(with([](Announcement& a) { a.proof = "0a1b2c3d4"; }));
  EXPECT_FALSE(with([](Announcement& a) { a.proof = "0a1b2c3g"; }));
  EXPECT_FALSE(with([](Announcement& a) { a.expires_ms = now + longest_expiry_ms + 1; }));
  EXPECT_FALSE(with([](Announcement& a) { a.expires_ms = now + 660'000; }));
  EXPECT_FALSE(with([](Announcement& a) { a.expires_ms = now; }));
  EXPECT_FALSE(with([](Announcement& a) { a.expires_ms = 0; }));
}

TEST(FoundRequests, ExpiryTexts) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"1700000600000", 1700000600000},
      {"+42", 42},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", 0},
      {"", 0},
      {"+", 0},
      {"-5", 0},
      {"1e3", 0},
      {" 1", 0},
      {"++1", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expiry_of(text), expected) << text;
}

ServiceResolved announced(const std::string& instance, std::uint64_t expires, const std::string& name = "Toestel") {
  return {instance + "._divadi-onboard._udp.local.",
          {},
          5353,
          instance + ".local.",
          {{"request", request_id}, {"name", name}, {"proof", "0a1b2c3d"}, {"expires", std::to_string(expires)}}};
}

std::vector<std::string> listed_names(FoundTable& table, std::uint64_t at) {
  std::vector<std::string> names;
  for (const auto& entry : discovered_requests(table, at)) names.push_back(entry["name"]);
  return names;
}

TEST(FoundRequests, ListedInServiceNameOrderWithTheirValues) {
  FoundTable table;
  apply_event(table, announced("toestel-b", now + 1000, "Anna"), now);
  apply_event(table, announced("toestel-a", now + 2000, "Bram"), now);
  auto bad = announced("toestel-c", now + 1000);
  bad.txt[3].value = "soon";
  apply_event(table, bad, now);
  bad = announced("toestel-d", now + 1000);
  bad.txt.erase(bad.txt.begin() + 2);
  apply_event(table, bad, now);
  EXPECT_EQ(
      discovered_requests(table, now),
      Value::array(
          {Value{{"expires_at", now + 2000}, {"name", "Bram"}, {"request", request_id}, {"verification", "0a1b2c3d"}},
           Value{
               {"expires_at", now + 1000}, {"name", "Anna"}, {"request", request_id}, {"verification", "0a1b2c3d"}}}));
  // Expired entries are not listed, and stay until the next arrival.
  EXPECT_EQ(listed_names(table, now + 1500), std::vector<std::string>{"Bram"});
  EXPECT_EQ(table.entries.size(), 2u);
  apply_event(table, ServiceRemoved{"_divadi-onboard._udp.local.", "toestel-a._divadi-onboard._udp.local."}, now);
  EXPECT_EQ(listed_names(table, now), std::vector<std::string>{"Anna"});
}

TEST(FoundRequests, AFullTableTakesNoOneUntilAnEntryExpires) {
  FoundTable table;
  for (int i = 0; i < 32; ++i)
    apply_event(table, announced("toestel-" + std::to_string(100 + i), now + (i == 0 ? 1000 : 500'000)), now);
  apply_event(table, announced("toestel-new", now + 500'000, "Nieuw"), now);
  EXPECT_EQ(table.entries.size(), 32u);
  EXPECT_FALSE(table.entries.contains("toestel-new._divadi-onboard._udp.local."));
  // Once the first entry has expired, the next arrival prunes it and gets in.
  apply_event(table, announced("toestel-new", now + 500'000, "Nieuw"), now + 2000);
  EXPECT_EQ(table.entries.size(), 32u);
  EXPECT_TRUE(table.entries.contains("toestel-new._divadi-onboard._udp.local."));
  EXPECT_FALSE(table.entries.contains("toestel-100._divadi-onboard._udp.local."));
}

}  // namespace
}  // namespace browser_bridge::onboarding_discovery
