/*
 * Hashes label and texts with NUL between them, so "ab","c" and "a","bc" give different keys.
 */
#include "mirl/web/web_hash.hpp"

#include "core/crypto/sha256.hpp"

namespace mirl::web {

std::string web_hash(std::string_view a, std::string_view b) {
  std::string bytes(web_hash_label);
  bytes += '\0';
  bytes += a;
  bytes += '\0';
  bytes += b;
  return core::crypto::sha256_hex(bytes);
}

}  // namespace mirl::web
