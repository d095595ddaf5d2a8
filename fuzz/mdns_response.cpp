// mDNS answers as a browse for join requests reads them: the input is a
// series of datagrams, each behind its two-byte big-endian length, taken by
// the response reader, then by the browse of the onboarding service type,
// whose events fill the table of join requests found.
//
// The records a response holds are written again and read back as a part
// of them in their order, and that written form is stable; the table lists
// at most 32 requests, each of them valid at the time it is listed.

#include <algorithm>

#include "browser-bridge/onboarding_discovery/discovery.hpp"
#include "browser-bridge/onboarding_discovery/found_requests.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/mdns/service_browse.hpp"

namespace {

using namespace platform::mdns;
namespace found = browser_bridge::onboarding_discovery;

constexpr std::uint64_t start_ms = 1'800'000'000'000;

std::vector<std::uint8_t> written(const std::vector<Record>& records) { return build_response(records, {}); }

void check_round_trip(const std::vector<Record>& records) {
  const auto again = parse_response(written(records));
  fuzz::require(again.has_value(), "a written response reads");
  auto from = records.begin();
  for (const auto& record : *again) {
    from = std::find(from, records.end(), record);
    fuzz::require(from != records.end(), "what is written back is of the records, in their order");
    ++from;
  }
  const auto twice = parse_response(written(*again));
  fuzz::require(twice && *twice == *again, "the written form is stable");
}

bool hex_of(const std::string& text, std::size_t size) {
  return text.size() == size && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c) != 0; });
}

void check_listing(found::FoundTable& table, std::uint64_t now_ms) {
  const auto listed = found::discovered_requests(table, now_ms);
  fuzz::require(listed.size() <= found::max_found, "at most 32 requests");
  for (const auto& entry : listed) {
    const auto expires = entry.at("expires_at").get<std::uint64_t>();
    fuzz::require(expires > now_ms && expires <= now_ms + found::longest_expiry_ms, "a listed request lives");
    fuzz::require(hex_of(entry.at("request").get<std::string>(), 64), "the request's 64 digits");
    fuzz::require(hex_of(entry.at("verification").get<std::string>(), 8), "the proof's 8 digits");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ServiceBrowse browse(std::string(found::service_type), start_ms);
  found::FoundTable table;
  std::uint64_t now_ms = start_ms;
  std::span<const std::uint8_t> rest(data, size);
  while (rest.size() >= 2) {
    const std::size_t length = std::min<std::size_t>((rest[0] << 8) | rest[1], rest.size() - 2);
    const auto datagram = rest.subspan(2, length);
    rest = rest.subspan(2 + length);
    if (const auto records = parse_response(datagram)) check_round_trip(*records);
    now_ms += 1000;
    for (const auto& event : browse.on_datagram(datagram, now_ms)) found::apply_event(table, event, now_ms);
    check_listing(table, now_ms);
  }
  now_ms += 120'000;
  for (const auto& event : browse.expire(now_ms)) found::apply_event(table, event, now_ms);
  check_listing(table, now_ms);
  return 0;
}
