#pragma once
// The device token at rest. Linux has no per-user protection service that
// binds a secret to the account, so the token is sealed with
// ChaCha20-Poly1305 under a random 32-byte key that this installation keeps
// in `cloud-token.key` beside `cloud.json` (created once, 0600, never
// through a link). The stored text is the standard base64 of: one version
// byte (1), the 12-byte nonce, the ciphertext, the 16-byte tag; the version
// byte is also the associated data. Without the key file a sealed token does
// not open, which the reader of `cloud.json` treats as a damaged file.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace cloud {

inline constexpr std::string_view token_key_name = "cloud-token.key";

// The sealed form of `token` under the key in `folder`, which is made when
// there is none yet; none when the key cannot be had or sealing fails.
[[nodiscard]] std::optional<std::string> seal_token(const std::string& folder, std::string_view token);

// The device token of a stored `token` text: a text of the device-token form
// is taken as it is (a file from before sealing); any other opens only under
// the key in `folder`. None when it does not open or is no device token.
[[nodiscard]] std::optional<std::string> open_token(const std::string& folder, std::string_view stored);

}  // namespace cloud
