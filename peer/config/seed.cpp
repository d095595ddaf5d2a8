/*
 * Converts socket addresses between text and octets plus port, and tests whether an address is
 * local. Parsing checks the form only; the lowest seed port and the local ranges are rules for the
 * caller to apply.
 */
#include "peer/config/seed.hpp"

#include "core/text/ipv4.hpp"
#include "core/text/lan_address.hpp"

namespace peer {
namespace {

// A decimal port of at most 65,535; leading zeros are allowed.
std::optional<std::uint16_t> port_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
    // Checking after each digit keeps n at most 65535 * 10 + 9 = 655359, so the 32-bit value
    // cannot wrap however long the text is.
    if (n > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(n);
}

}  // namespace

std::optional<Seed> parse_seed(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = port_number(text.substr(colon + 1));
  const auto address = core::text::parse_ipv4_text(text.substr(0, colon));
  if (!port || !address) return std::nullopt;
  return Seed{*address, *port};
}

std::string seed_text(const Seed& seed) { return core::text::ipv4_text(seed.address) + ":" + std::to_string(seed.port); }

bool is_private_address(const std::array<std::uint8_t, 4>& a) { return a[0] == 127 || core::text::is_lan_address(a); }

}  // namespace peer
