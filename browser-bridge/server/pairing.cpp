/*
 * Makes a pairing code, stores its hash with an end time and packs the code itself into a link and
 * a QR picture. `pair_browser` does this in a fixed order: refusals first, then the slot, then
 * link and picture, so a refused request leaves an earlier pending pairing untouched.
 */
#include "browser-bridge/server/pairing.hpp"

#include <algorithm>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/onboarding/qr_svg.hpp"
#include "browser-bridge/server/status_messages.hpp"
#include "browser-bridge/server/unix_clock.hpp"
#include "core/crypto/sha256.hpp"
#include "core/maker_origin.hpp"
#include "core/text/base64.hpp"
#include "core/text/utf8.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;

constexpr int payload_format = 2;
// The payload follows the "#", a part of the address that browsers do not send to the web server.
constexpr std::string_view app_path = "/apps/zezododa/#koppelen=";

// Dropping the 4 hyphens from the 36 characters leaves 32 digits, so two of these make the 64 of a
// code.
std::string plain_uuid() {
  auto text = new_uuid_text();
  std::erase(text, '-');
  return text;
}

core::Result<std::string> pairing_picture(std::string_view link) {
  auto matrix = onboarding::encode_qr(link);
  if (!matrix) return core::fail(messages::pairing_code_too_large);
  return onboarding::render_qr_svg(*matrix, onboarding::pairing_picture(matrix->size));
}

core::Result<void> check_pairing(const Config& config, const Value& body) {
  if (!config.identity.bundle) return core::fail(messages::link_online_first);
  // A `member` that is null or not a string passes as if absent.
  if (body.is_object() && body.contains("member") && body.at("member").is_string())
    return core::fail(messages::choose_setlist_link);
  // With 127 issued grants a new pairing may still start; with 128 it is refused.
  if (config.issued.size() >= most_issued_grants) return core::fail(messages::at_most_128_links);
  return core::ok();
}

}  // namespace

std::string new_pairing_code() { return plain_uuid() + plain_uuid(); }

// The caller must have checked that the identity has a bundle, as it is read here without a test.
core::Result<std::string> pairing_link(const Identity& identity, std::uint16_t port, std::string_view code,
                                       std::uint64_t expires) {
  const auto& bundle = *identity.bundle;
  for (std::string_view text : {std::string_view(identity.service), std::string_view(identity.id),
                                std::string_view(bundle.root_hash), std::string_view(bundle.namespace_)})
    if (!core::text::utf8::is_valid(text)) return core::fail(messages::pairing_failed);
  const Value payload{payload_format,   identity.service,  identity.id,       port,
                      bundle.root_hash, bundle.namespace_, std::string(code), expires};
  return std::string(core::maker_origin) + std::string(app_path) +
         core::text::base64_encode(payload.dump(), core::text::Base64::url);
}

core::Result<Value> pair_browser(BridgeShared& bridge, const Value& body) {
  // Held to the end, so the identity that was checked is the one in the link. The pairing lock is
  // taken inside this one; taking them in the opposite order elsewhere could deadlock.
  CORE_TRY(auto state, lock_state(bridge.state));
  CORE_CHECK(check_pairing(*state, body));
  const auto code = new_pairing_code();
  const auto port = static_cast<std::uint16_t>(bridge.server_port.load());
  if (port == 0) return core::fail(messages::bridge_still_starting);
  // Writing is the default: a missing or non-boolean `writable` gives true, and only an explicit
  // false gives a read-only pairing.
  const bool writable = !body.is_object() || !body.contains("writable") || !body.at("writable").is_boolean() ||
                        body.at("writable").get<bool>();
  {
    CORE_TRY(auto slot, lock_state(bridge.pairing));
    *slot = PendingPairing{core::crypto::sha256_hex(code), std::nullopt, std::nullopt,
                           bridge.clock() + pairing_lifetime, writable};
  }
  CORE_TRY(const auto link, pairing_link(state->identity, port, code, bridge.clock() + pairing_lifetime));
  CORE_TRY(auto picture, pairing_picture(link));
  return Value{
      {"url", link}, {"qr", std::move(picture)}, {"expires", bridge.clock() + pairing_lifetime}, {"member", nullptr}};
}

}  // namespace browser_bridge::server
