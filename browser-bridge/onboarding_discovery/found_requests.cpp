/*
 * Filters the announcements heard on the network into a table of join requests and lists them as
 * JSON. A resolved service is read from its TXT entries, checked by the same rule as an outgoing
 * announcement, and stored under its full service name; a removed one is erased. Time is passed in
 * by the caller, and an entry whose expiry equals that time counts as expired.
 */
#include "browser-bridge/onboarding_discovery/found_requests.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"

namespace browser_bridge::onboarding_discovery {
namespace {

using core::json::Value;
using platform::mdns::ServiceRemoved;
using platform::mdns::ServiceResolved;

bool is_hex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), core::text::is_hex_digit);
}

// The first entry with the key wins. A missing key gives an empty text, which is_valid then
// refuses, for the expiry by way of 0.
std::string txt_value(const ServiceResolved& service, std::string_view key) {
  for (const auto& entry : service.txt)
    if (entry.key == key) return entry.value;
  return {};
}

// A missing or odd expiry counts as 0, which makes the entry expired at any time.
std::uint64_t expiry_member(const Value& entry) {
  const auto it = entry.find("expires_at");
  return it != entry.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

void add_resolved(FoundTable& table, const ServiceResolved& service, std::uint64_t now_ms) {
  const Announcement announcement{txt_value(service, "request"), txt_value(service, "name"),
                                  txt_value(service, "proof"), expiry_of(txt_value(service, "expires"))};
  if (!is_valid(announcement, now_ms)) return;
  const std::lock_guard held(table.lock);
  // Pruned before the count, so that expired entries do not take places from new ones.
  std::erase_if(table.entries, [now_ms](const auto& entry) { return expiry_member(entry.second) <= now_ms; });
  // A full table also turns away an update of a name it already holds.
  if (table.entries.size() >= max_found) return;
  table.entries[service.full_name] = Value{{"expires_at", announcement.expires_ms},
                                           {"name", announcement.name},
                                           {"request", announcement.request},
                                           {"verification", announcement.proof}};
}

}  // namespace

// The expiry is compared with now first, since the unsigned subtraction after it would wrap for a
// past time. With now at 1,000,000, expiries from 1,000,001 to 1,601,000 pass.
bool is_valid(const Announcement& announcement, std::uint64_t now_ms) {
  return is_hex(announcement.request, 64) && core::text::valid_text(announcement.name, 1, 40) &&
         is_hex(announcement.proof, 8) && announcement.expires_ms > now_ms &&
         announcement.expires_ms - now_ms <= longest_expiry_ms;
}

std::uint64_t expiry_of(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so value never wraps: after 1844674407370955161 a 5 still fits,
    // being the largest 64-bit number, and a 6 gives 0.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

void apply_event(FoundTable& table, const platform::mdns::BrowseEvent& event, std::uint64_t now_ms) {
  if (const auto* resolved = std::get_if<ServiceResolved>(&event)) {
    add_resolved(table, *resolved, now_ms);
  } else if (const auto* removed = std::get_if<ServiceRemoved>(&event)) {
    const std::lock_guard held(table.lock);
    table.entries.erase(removed->full_name);
  }
}

// Skips expired entries without erasing them; they leave with the next valid announcement or their
// own removal.
Value discovered_requests(FoundTable& table, std::uint64_t now_ms) {
  Value list = Value::array();
  const std::lock_guard held(table.lock);
  for (const auto& [name, entry] : table.entries)
    if (expiry_member(entry) > now_ms) list.push_back(entry);
  return list;
}

}  // namespace browser_bridge::onboarding_discovery
