/*
 * Turns an action and its payload into a signed JSON envelope. The action is checked against a
 * fixed list first, then the identity is loaded or made, its key is turned into PEM and a public
 * point, and the joined message is signed. The values that go into the message are the same ones
 * that go into the envelope, so a receiver can rebuild the message.
 */
#include "browser-bridge/onboarding/envelope.hpp"

#include <array>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/unix_milliseconds.hpp"
#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/text/base64.hpp"
#include "network/random_uuid.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::fail;
using core::json::Value;

// The full list of actions that may be signed; another text is refused before the identity file is
// touched.
constexpr std::array<std::string_view, 5> signed_actions = {"poll", "claim", "request", "complete", "native-login"};

struct SigningKey {
  std::string pem;  // PKCS#8 in a PEM block, as the bridge's signing reads it
  std::vector<std::uint8_t> public_point;
};

core::Result<SigningKey> signing_key(const Identity& identity) {
  const auto der = core::text::base64_decode(identity.key);
  if (!der) return fail(messages::key_invalid);
  SigningKey key{server::pem_text("PRIVATE KEY", *der), {}};
  const auto loaded = server::load_bridge_key(key.pem);
  if (!loaded) return fail(messages::key_invalid);
  // An empty point is not refused here; build_envelope checks for it before signing.
  key.public_point = server::public_point(loaded->get());
  return key;
}

core::Result<Value> build_envelope(const Identity& identity, std::string_view action, const Value& payload) {
  CORE_TRY(const SigningKey key, signing_key(identity));
  const std::uint64_t milliseconds = unix_milliseconds_now();
  const auto nonce = network::random_uuid();
  if (!nonce || key.public_point.empty()) return fail(messages::proof_failed);
  const std::string nonce_text = core::text::uuid_to_text(*nonce);
  // The digest binds the payload to the signature: a payload changed afterwards no longer matches
  // it.
  const std::string digest = core::crypto::sha256_hex(core::json::canonical_text(payload));
  const auto proof =
      server::sign_with_bridge_key(key.pem, signed_message(action, identity.id, milliseconds, nonce_text, digest));
  if (!proof) return fail(messages::proof_failed);
  return Value{{"browser_id", identity.id}, {"milliseconds", milliseconds},
               {"nonce", nonce_text},       {"payload", payload},
               {"proof", *proof},           {"public_key", core::text::base64_encode(key.public_point)}};
}

}  // namespace

std::string signed_message(std::string_view action, std::string_view browser_id, std::uint64_t milliseconds,
                           std::string_view nonce, std::string_view payload_digest) {
  const bool login = action == "native-login";
  std::string message(login ? native_admission_tag : onboarding_tag);
  // The count form of append is needed, since a "\0" literal would be read as an empty C string
  // and add no separator. For "native-login" and id "a" this adds NUL, "login", NUL, "a".
  for (const std::string_view part : {login ? std::string_view("login") : action, browser_id})
    message.append(1, '\0').append(part);
  message.append(1, '\0').append(std::to_string(milliseconds));
  for (const std::string_view part : {nonce, payload_digest}) message.append(1, '\0').append(part);
  return message;
}

core::Result<Value> prepare_action(const std::string& folder, std::string_view action, const Value& payload) {
  // Checked first because the next step can create a key file.
  if (std::find(signed_actions.begin(), signed_actions.end(), action) == signed_actions.end())
    return fail(messages::unknown_action);
  CORE_TRY(const Identity identity, load_or_create_identity(folder));
  return build_envelope(identity, action, payload);
}

}  // namespace browser_bridge::onboarding
