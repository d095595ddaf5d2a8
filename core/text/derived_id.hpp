#pragma once
// Stable ids of imported items, the same on every device for the same source.

#include <string>
#include <string_view>

#include "core/crypto/sha256.hpp"

namespace core::text {

// The first 16 bytes of `digest` with the version-5 and RFC 4122 variant bits
// set, written as a lower-case hyphenated UUID (36 characters).
[[nodiscard]] std::string name_uuid(const crypto::Digest& digest);

// `name_uuid` of the SHA-256 of the namespace label, `kind`, ":" and `source`.
[[nodiscard]] std::string derived_id(std::string_view kind, std::string_view source);

}  // namespace core::text
