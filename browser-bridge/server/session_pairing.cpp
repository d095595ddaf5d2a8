/*
 * Turns a pairing code into a grant bound to the browser's own key. `pair_by_code` checks the
 * token's form before it takes a lock, then the pending code; a first use goes on to
 * `issue_and_record`, a later one to `same_device_grant`. Member and write right come from the
 * pending code, so the browser's message cannot choose them.
 */
#include "browser-bridge/server/session_pairing.hpp"

#include "browser-bridge/server/grants.hpp"
#include "browser-bridge/server/pairing.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/status_messages.hpp"
#include "core/crypto/sha256.hpp"
#include "core/song_display/display_text.hpp"

namespace browser_bridge::server {
namespace {

using core::fail;
using core::json::text_member;

// The grant the code was redeemed for, when this same browser asks again.
core::Result<Grant> same_device_grant(const Grant& used, const core::json::Value& message) {
  // The browser to compare with is read from the grant itself; both its id and its key must match
  // the new message.
  const auto claims = parse_claims(used.payload);
  if (!claims) return fail(messages::pairing_failed);
  const auto* browser = text_member(message, "browser");
  const auto* key = text_member(message, "public_key");
  if (browser == nullptr || key == nullptr || *browser != claims->browser || *key != claims->public_key)
    return fail(messages::pairing_code_used);
  return used;
}

// Under both locks: issue, record, save, and only then make it live.
core::Result<Grant> issue_and_record(BridgeShared& bridge, Config& live, PendingPairing& code, const Identity& identity,
                                     const core::json::Value& message, std::uint64_t now) {
  const auto* browser = text_member(message, "browser");
  if (browser == nullptr) return fail(messages::browser_identity_missing);
  const auto* key = text_member(message, "public_key");
  if (key == nullptr) return fail(messages::browser_key_missing);
  CORE_TRY(auto grant, create_grant(identity, *browser, *key, code.member, code.writable, now));
  const auto claims = parse_claims(grant.payload);
  if (!claims) return fail(messages::pairing_failed);
  auto copy = live;
  // Counted before the new grant is added: with one place left the pairing succeeds and fills it,
  // and the next is refused.
  if (live_grant_count(copy, now) >= most_issued_grants) return fail(messages::too_many_web_links);
  // Keyed by the grant's id, the key under which `issued_name` later finds the device name.
  copy.issued[claims->id] = Issued{claims->browser, device_name(message), claims->member, claims->expires};
  CORE_CHECK(save_config(bridge.path, copy, now));
  live = std::move(copy);
  code.grant = grant;
  return grant;
}

}  // namespace

std::string device_name(const core::json::Value& message) {
  const auto* name = text_member(message, "name");
  return core::song_display::without_controls(name ? std::string_view(*name) : messages::default_device_name,
                                              device_name_chars);
}

core::Result<Grant> pair_by_code(BridgeShared& bridge, const Identity& identity, const core::json::Value& message) {
  const auto* token = text_member(message, "token");
  if (token == nullptr) return fail(messages::pairing_code_missing);
  if (token->size() != pairing_code_length) return fail(messages::pairing_code_invalid);
  CORE_TRY(auto state, lock_state(bridge.state));
  CORE_TRY(auto slot, lock_state(bridge.pairing));
  if (!slot->has_value()) return fail(messages::make_new_pairing_code);
  // Refers into the locked slot, so the grant that `issue_and_record` sets is still there at the
  // next attempt.
  auto& code = **slot;
  const auto now = bridge.clock();
  // A code is refused from the very moment of `expires`. This comes before the look at an earlier
  // grant, so the same browser can fetch its grant again only while the code lasts.
  if (now >= code.expires || core::crypto::sha256_hex(*token) != code.code_hash)
    return fail(messages::pairing_code_expired);
  if (code.grant) return same_device_grant(*code.grant, message);
  return issue_and_record(bridge, *state, code, identity, message, now);
}

}  // namespace browser_bridge::server
