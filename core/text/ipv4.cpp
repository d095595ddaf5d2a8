/*
 * Reads and writes dotted IPv4 text, strictly enough that each address has one accepted spelling.
 */
#include "core/text/ipv4.hpp"

namespace core::text {

std::optional<Ipv4> parse_ipv4_text(std::string_view text) {
  if (text.size() > 15) return std::nullopt;
  Ipv4 address{};
  std::size_t at = 0;
  for (std::size_t octet = 0; octet < 4; ++octet) {
    if (octet > 0) {
      if (at == text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    const auto start = at;
    unsigned value = 0;
    // Stopping after three digits keeps the value below 1000; a fourth digit then fails as a
    // missing dot or as leftover text.
    while (at < text.size() && at - start < 3 && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    const auto digits = at - start;
    // "0" passes, while "01", "256" and an empty number are refused.
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
    address[octet] = static_cast<std::uint8_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

std::string ipv4_text(const Ipv4& address) {
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i > 0) out.push_back('.');
    out += std::to_string(address[i]);
  }
  return out;
}

}  // namespace core::text
