#pragma once
// The join requests that devices nearby announce, as an administrator's
// device lists them: the validity rule that both the announcing and the
// listing side apply, and the table of valid announcements (at most 32, in
// order of their full service names). Pure apart from the table's lock.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "platform/mdns/browser.hpp"

namespace browser_bridge::onboarding_discovery {

inline constexpr std::size_t max_found = 32;
// Requests live 10 minutes; a second more allows for the clocks' steps.
inline constexpr std::uint64_t longest_expiry_ms = 601'000;

struct Announcement {
  std::string request;  // 64 hexadecimal digits
  std::string name;     // 1 to 40 characters, no control characters
  std::string proof;    // 8 hexadecimal digits
  std::uint64_t expires_ms = 0;
};

// Valid when every part keeps its rule and the expiry lies after `now_ms`
// and at most 601,000 ms after it. Hexadecimal digits may be of either case.
[[nodiscard]] bool is_valid(const Announcement& announcement, std::uint64_t now_ms);

// An unsigned decimal with an optional "+"; 0 for anything else, an empty
// text or an overflow.
[[nodiscard]] std::uint64_t expiry_of(std::string_view text);

// Shared by the browse thread and the listing callers; each holds the lock
// for one scan or update only.
struct FoundTable {
  std::mutex lock;
  std::map<std::string, core::json::Value> entries;  // by full service name
};

// What one browse event does to the table: a valid resolved announcement
// prunes the expired entries and then goes in, or replaces the entry of its
// name, when 31 or fewer remain; a removed one leaves. Others change
// nothing.
void apply_event(FoundTable& table, const platform::mdns::BrowseEvent& event, std::uint64_t now_ms);

// The unexpired entries as {`expires_at`, `name`, `request`,
// `verification`}, in order of their full service names.
[[nodiscard]] core::json::Value discovered_requests(FoundTable& table, std::uint64_t now_ms);

}  // namespace browser_bridge::onboarding_discovery
