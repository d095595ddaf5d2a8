/*
 * Hashes the fixed label followed by the key text as stored, and keeps the first 32 hexadecimal
 * digits.
 */
#include "peer/config/discovery.hpp"

#include "core/crypto/sha256.hpp"

namespace peer::config {

std::optional<std::string> discovery_id(const Config& settings) {
  if (!settings.key) return std::nullopt;
  return core::crypto::sha256_hex(std::string(discovery_label) + *settings.key).substr(0, 32);
}

}  // namespace peer::config
