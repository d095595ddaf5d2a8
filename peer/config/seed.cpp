#include "peer/config/seed.hpp"

namespace peer {
namespace {

// A decimal number of at most `most`; octets take no leading zero (one of
// one to three digits), ports may have them.
std::optional<std::uint32_t> decimal(std::string_view digits, std::uint32_t most, bool leading_zeros) {
  if (digits.empty() || (!leading_zeros && (digits.size() > 3 || (digits.size() > 1 && digits[0] == '0'))))
    return std::nullopt;
  std::uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
    if (n > most) return std::nullopt;
  }
  return n;
}

}  // namespace

std::optional<Seed> parse_seed(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = decimal(text.substr(colon + 1), 65535, true);
  if (!port) return std::nullopt;
  Seed seed;
  seed.port = static_cast<std::uint16_t>(*port);
  std::string_view rest = text.substr(0, colon);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto dot = i < 3 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const auto octet = decimal(rest.substr(0, dot), 255, false);
    if (!octet) return std::nullopt;
    seed.address[i] = static_cast<std::uint8_t>(*octet);
    rest = i < 3 ? rest.substr(dot + 1) : std::string_view();
  }
  return seed;
}

std::string seed_text(const Seed& seed) {
  std::string out;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) out.push_back('.');
    out += std::to_string(seed.address[i]);
  }
  return out + ":" + std::to_string(seed.port);
}

bool is_private_address(const std::array<std::uint8_t, 4>& a) {
  return a[0] == 10 || a[0] == 127 || (a[0] == 169 && a[1] == 254) || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
         (a[0] == 192 && a[1] == 168);
}

}  // namespace peer
