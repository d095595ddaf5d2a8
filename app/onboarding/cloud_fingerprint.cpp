/*
 * Reduces the stored online link to one hash over its origin and opened token, so that two links
 * can be compared without comparing tokens directly. When stat finds no file, or the file holds no
 * JSON object, the result is the fingerprint of two nulls; oversized, unreadable or malformed
 * content fails instead.
 */
#include "app/onboarding/cloud_fingerprint.hpp"

#include <sys/stat.h>

#include "app/onboarding/messages.hpp"
#include "cloud/token_seal.hpp"
#include "core/crypto/sha256.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"

namespace app::onboarding {

using core::json::Value;

// Hashing both as one array keeps the border between them: ["a","bc"] and ["ab","c"] give
// different texts, as do null and an empty text.
std::string link_fingerprint(const Value& origin, const Value& token) {
  return core::crypto::sha256_hex(core::json::canonical_text(Value::array({origin, token})));
}

std::optional<std::string> stored_token(const std::string& folder, const std::string& token) {
  return cloud::open_token(folder, token);
}

core::Result<std::string> read_cloud_file(const std::string& folder) {
  const std::string path = folder + "/cloud.json";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return link_fingerprint(nullptr, nullptr);
  const auto read = core::files::read_limited(path, max_cloud_file_bytes);
  if (read.outcome == core::files::LimitedRead::Outcome::too_large) return core::fail(messages::link_too_large);
  if (read.outcome != core::files::LimitedRead::Outcome::text) return core::fail(messages::link_unreadable);
  const auto value = core::json::read(read.text, max_cloud_file_bytes);
  if (!value) return core::fail(messages::link_invalid);
  if (!value->is_object()) return link_fingerprint(nullptr, nullptr);
  const auto member = [&](const char* key) { return value->contains(key) ? value->at(key) : Value(nullptr); };
  Value token = member("token");
  // The opened token is hashed, not the stored text, so the result can match a fingerprint made
  // from a token in the clear.
  if (token.is_string()) {
    const auto opened = stored_token(folder, token.get<std::string>());
    if (!opened) return core::fail(messages::link_invalid);
    token = *opened;
  }
  return link_fingerprint(member("origin"), token);
}

// Depends on the Dutch wording of the message and on its case: "Verlopen" with a capital does not
// match. Rewording such a message changes the outcome here.
bool link_revoked_or_expired(std::string_view error) {
  return error.find("ingetrokken") != std::string_view::npos || error.find("verlopen") != std::string_view::npos;
}

}  // namespace app::onboarding
