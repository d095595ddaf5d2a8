/*
 * Makes repeatable ids by hashing labelled parts and shaping the digest into a UUID.
 */
#include "core/text/derived_id.hpp"

#include <algorithm>

#include "core/constants.hpp"
#include "core/text/uuid.hpp"

namespace core::text {

std::string name_uuid(const crypto::Digest& digest) {
  Uuid id{};
  std::copy_n(digest.begin(), id.size(), id.begin());
  // Replaces only the upper four bits: 0xAB becomes 0x5B.
  id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x50);
  id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
  return uuid_to_text(id);
}

std::string derived_id(std::string_view kind, std::string_view source) {
  crypto::Sha256 hash;
  hash.update(derived_id_namespace);
  hash.update(kind);
  // Keeps "a" with "bc" apart from "ab" with "c".
  hash.update(":");
  hash.update(source);
  return name_uuid(hash.finish());
}

}  // namespace core::text
