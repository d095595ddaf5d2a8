/*
 * Answers a discovery request in two steps: read_discovery_query takes the nonce out of the
 * target, and discover checks the caller, signs a description of the bridge and adds the headers
 * that let the maker's page read it. The signed payload travels as a string inside the outer JSON,
 * so the receiver can verify exactly the bytes that were signed. The bridge state stays locked
 * from the service check until the signature is made, so both see the same configuration.
 */
#include "browser-bridge/local_http/local_discovery.hpp"

#include <openssl/x509.h>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/json/canonical.hpp"
#include "core/maker_origin.hpp"
#include "core/text/base64.hpp"
#include "core/text/hex.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;
using core::text::hex_digit;

Response query_refused(std::string_view what) {
  return plain_reply(400, std::string(query_unread_text) + ": " + std::string(what));
}

// Form decoding: "+" is a space, "%XX" a byte; a broken escape stays as it is.
std::string form_decoded(std::string_view text) {
  // One pass, so decoded output is not decoded again: "%41" gives 4 * 16 + 1 = 65, "A", while
  // "%2541" gives the text "%41". An escape cut short at the end, such as "%4", is copied as it
  // stands.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Exactly one Origin header must be present: a repeated one is refused even when each copy holds
// the right value.
bool only_maker_origin(const Headers& headers) {
  const auto [first, last] = headers.equal_range(http::field::origin);
  return std::distance(first, last) == 1 && first->value() == core::maker_origin;
}

core::Result<std::string> signed_answer(const server::Config& config, std::string_view nonce, std::uint64_t now) {
  const auto& identity = config.identity;
  CORE_TRY(const auto der, public_key_der(identity.key));
  const core::json::Value payload{{"id", identity.id},
                                  {"issued", now},
                                  {"namespace", identity.bundle->namespace_},
                                  {"nonce", nonce},
                                  {"protocol", local_discovery_protocol},
                                  {"public_key", core::text::base64_encode(der)},
                                  {"root", identity.bundle->root_hash},
                                  {"service", identity.service}};
  // Canonical text gives the payload one fixed form; this same string is both signed and sent.
  const auto text = core::json::canonical_text(payload);
  CORE_TRY(const auto signature,
           server::sign_with_bridge_key(identity.key, server::signed_message(local_discovery_tag, {text})));
  return core::json::canonical_text({{"payload", text}, {"signature", signature}});
}

}  // namespace

core::Expected<std::string, Response> read_discovery_query(std::string_view target) {
  const auto mark = target.find('?');
  std::string_view rest = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
  std::optional<std::string> nonce;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const auto pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    // Empty pairs are skipped, so "?&nonce=x&" reads like "?nonce=x".
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    // The name is decoded before it is compared, so "n%6Fnce" counts as `nonce`, also for the
    // duplicate check.
    const auto name = form_decoded(pair.substr(0, equals));
    if (name != "nonce") return core::unexpected(query_refused("unknown field `" + name + "`, expected `nonce`"));
    if (nonce) return core::unexpected(query_refused("duplicate field `nonce`"));
    // A bare `nonce` without "=" gives an empty nonce, which discover later refuses. Only the
    // first "=" separates, so later ones belong to the value.
    nonce = form_decoded(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
  }
  if (!nonce) return core::unexpected(query_refused("missing field `nonce`"));
  return std::move(*nonce);
}

core::Result<std::vector<std::uint8_t>> public_key_der(std::string_view pem) {
  CORE_TRY(const auto key, server::load_bridge_key(pem));
  // With a null output i2d_PUBKEY just returns the length needed.
  const int length = i2d_PUBKEY(key.get(), nullptr);
  if (length <= 0) return core::fail(messages::bridge_key_damaged);
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  // i2d_PUBKEY moves the pointer it is given past the bytes it wrote, so it gets a copy and the
  // vector's own start is kept.
  auto* out = der.data();
  if (i2d_PUBKEY(key.get(), &out) != length) return core::fail(messages::bridge_key_damaged);
  return der;
}

void set_allow_origin(Headers& headers, std::string_view origin) {
  headers.set(http::field::access_control_allow_origin, origin);
}

Response discover(server::BridgeShared& bridge, const Headers& headers, std::string_view nonce, std::uint64_t now) {
  // The size check pins the nonce to the 36-character hyphenated form, whatever other spellings
  // the UUID check may take.
  if (!only_maker_origin(headers) || nonce.size() != 36 || !core::text::is_uuid_text(nonce))
    return error_reply(403, messages::discovery_refused);
  // The Origin has been judged above against the maker's site, so the guard gets a copy of the
  // headers without it and judges the rest. It runs before the state is locked below because it
  // takes the bridge's locks itself.
  auto without_origin = headers;
  without_origin.erase(http::field::origin);
  if (const auto guarded = guard_request(bridge, without_origin, false, now); !guarded)
    return error_reply(403, guarded.error().message);
  std::string body;
  {
    auto state = server::lock_state(bridge.state);
    if (!state) return error_reply(503, state.error().message);
    const auto& config = **state;
    const auto service = config.identity.service;
    if ((service != "setlist" && service != "mix") || !local_bridge_on(bridge, config, now))
      return error_reply(503, messages::no_bridge_available);
    auto answer = signed_answer(config, nonce, now);
    if (!answer) return error_reply(503, answer.error().message);
    body = std::move(answer).value();
  }
  Response response{http::status::ok, 11};
  response.set(http::field::content_type, "application/json");
  add_security_headers(response);
  set_allow_origin(response, core::maker_origin);
  // The answer depends on who asks, so a cache must not reuse it for another origin.
  response.set(http::field::vary, "Origin");
  response.body() = std::move(body);
  return response;
}

}  // namespace browser_bridge::local_http
