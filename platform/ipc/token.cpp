/*
 * Makes a token as hex text from random bytes and checks an Authorization value against it, the
 * scheme without regard to ASCII case and the rest byte for byte.
 */
#include "platform/ipc/token.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "core/crypto/sha256.hpp"
#include "platform/messages.hpp"

namespace platform::ipc {
namespace {

bool is_bearer_scheme(std::string_view scheme) {
  constexpr std::string_view bearer = "bearer";
  if (scheme.size() != bearer.size()) return false;
  for (std::size_t i = 0; i < bearer.size(); ++i) {
    const char c = scheme[i] >= 'A' && scheme[i] <= 'Z' ? static_cast<char>(scheme[i] - 'A' + 'a') : scheme[i];
    if (c != bearer[i]) return false;
  }
  return true;
}

}  // namespace

core::Result<std::string> new_token() {
  std::array<std::uint8_t, 32> bytes{};
  // Any result but 1 means no random bytes were given, so the start of `bytes` as zeros must not
  // become a token.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return core::fail(messages::no_secure_randomness);
  return core::crypto::to_hex(bytes);
}

bool bearer_matches(std::string_view authorization, std::string_view token) {
  const auto space = authorization.find(' ');
  if (space == std::string_view::npos || !is_bearer_scheme(authorization.substr(0, space))) return false;
  // Only the first space splits: a second one counts as part of the given token, which then cannot
  // match.
  const auto given = authorization.substr(space + 1);
  // The length is no secret: every token has 64 digits.
  if (given.size() != token.size()) return false;
  return CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace platform::ipc
