/*
 * Fills a UUID with random bytes and then overwrites the six bits that mark its version and
 * variant.
 */
#include "network/random_uuid.hpp"

#include <openssl/rand.h>

namespace network {

std::optional<core::text::Uuid> random_uuid() {
  core::text::Uuid uuid{};
  if (RAND_bytes(uuid.data(), static_cast<int>(uuid.size())) != 1) return std::nullopt;
  // The high four bits become 4 and the low four stay random: 0xAB turns into 0x4B.
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);
  // The top two bits become 10: 0xFF turns into 0xBF.
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);
  return uuid;
}

}  // namespace network
