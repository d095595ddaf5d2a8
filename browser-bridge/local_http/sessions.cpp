/*
 * Opens, checks and ends browser sessions. Opening derives a token from the identity key and the
 * ticket, sends it as a cookie and stores the ticket under the token's SHA-256; later requests
 * hash their cookie to find that ticket, which is then verified again. Ending a session moves its
 * ticket to the used entries so it cannot open another. Where both locks are held, the state lock
 * is taken before the sessions lock. Changes are made on a copy that replaces the store only after
 * it is saved.
 */
#include "browser-bridge/local_http/sessions.hpp"

#include <algorithm>
#include <vector>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "core/crypto/sha256.hpp"
#include "core/text/unicode.hpp"
#include "network/noise/crypto.hpp"

namespace browser_bridge::local_http {
namespace {

using core::fail;
namespace http = boost::beast::http;

constexpr std::string_view cookie_attributes = "; Path=/local; HttpOnly; SameSite=Strict; Max-Age=";

// Browsers do not keep cookies apart by port, so separate names let a setlist session and another
// service's session live side by side on one host.
std::string cookie_name(std::string_view service) {
  return service == setlist_service ? "divadi_local_setlist_v1" : "divadi_local_v1";
}

// Opening and ending a session must build this key alike, or a logged-out ticket would not be
// recognised.
std::string used_key(const server::LocalClaims& claims) { return claims.issuer + ":" + claims.id; }

// The person a ticket is for: a setlist ticket's member is the library
// role, which names none.
std::string person_of(const server::LocalClaims& claims) {
  return claims.service == setlist_service ? std::string() : claims.member;
}

// Removes the sessions whose ticket names the same browser and band as
// `claims`, and the same person: a setlist session gives way to any new
// ticket without one, a mixer session only to its own member's.
void drop_superseded(LocalWebSessions& store, const server::LocalClaims& claims) {
  const auto person = person_of(claims);
  std::erase_if(store.sessions, [&](const auto& entry) {
    const auto other = server::parse_local_claims(entry.second.payload);
    // An entry from another browser or band stays, as does one whose claims cannot be read.
    if (!other || other->browser != claims.browser || other->namespace_ != claims.namespace_) return false;
    // A new ticket for member m1 removes that member's earlier session but leaves those of m2 and
    // of the setlist service.
    return (other->service == setlist_service && person.empty()) || person_of(*other) == person;
  });
}

std::string set_cookie(std::string_view name, std::string_view token, std::uint64_t expires, std::uint64_t now) {
  // The comparison keeps the unsigned subtraction from wrapping. With expires 1000, now 400 gives
  // Max-Age=600, and now 1000 gives 0, which makes the browser drop the cookie.
  return std::string(name) + "=" + std::string(token) + std::string(cookie_attributes) +
         std::to_string(expires > now ? expires - now : 0);
}

// The store rules of opening a session, on the store of `slot`, once the
// ticket has passed its checks under the state lock.
core::Result<std::string> store_session(SessionSlot& slot, const server::Config& config,
                                        const server::LocalAccess& ticket, const server::LocalClaims& claims,
                                        std::uint64_t now, const core::files::FileSteps& steps,
                                        const std::string& bridge_path) {
  // The slot's store does not reflect the file after a failed load, so saving it would overwrite
  // sessions that were never read.
  if (slot.failure) return fail(*slot.failure);
  auto copy = slot.store;
  prune_sessions(copy, now);
  if (copy.used.contains(used_key(claims))) return fail(messages::ticket_logged_out);
  // The same key and payload give the same token each time, which is how a repeated opening finds
  // its own entry below. The file holds only the token's hash as key, not the cookie value.
  const auto token = session_mac(config.identity.key, ticket.payload);
  const auto key = core::crypto::sha256_hex(token);
  const auto cookie = set_cookie(cookie_name(config.identity.service), token, claims.expires, now);
  // A ticket that is already stored gets its cookie again with the remaining lifetime, and nothing
  // is written.
  if (const auto it = copy.sessions.find(key); it != copy.sessions.end() && it->second.payload == ticket.payload)
    return cookie;
  drop_superseded(copy, claims);
  // Counted after pruning and superseding, so a browser that replaces its own session can still
  // get in when the store was full. 100 sessions with 412 used entries make 512 and are refused.
  if (copy.sessions.size() >= max_sessions || copy.sessions.size() + copy.used.size() >= max_entries)
    return fail(messages::sessions_full);
  copy.sessions[key] = ticket;
  // Saving comes before the swap: if the write fails, the store in memory stays as it was.
  CORE_CHECK(save_sessions(copy, bridge_path, steps));
  slot.store = std::move(copy);
  return cookie;
}

}  // namespace

// Takes the state lock for its own duration, so a caller must not hold that lock yet.
std::string local_namespace(server::BridgeShared& bridge) {
  auto state = server::lock_state(bridge.state);
  return cookie_name(state ? (*state)->identity.service : "");
}

std::optional<std::string> read_cookie(const Headers& headers, std::string_view name) {
  const auto [first, last] = headers.equal_range(http::field::cookie);
  // One Cookie header with unacceptable text voids them all, before any is searched.
  for (auto it = first; it != last; ++it)
    if (!visible_header_text(it->value())) return std::nullopt;
  std::optional<std::string_view> found;
  for (auto it = first; it != last; ++it) {
    std::string_view rest = it->value();
    for (;;) {
      const auto semicolon = rest.find(';');
      const auto piece = core::text::unicode::trim_white_space(rest.substr(0, semicolon));
      const auto equals = piece.find('=');
      if (equals != std::string_view::npos && piece.substr(0, equals) == name) {
        // A second cookie of the same name, even in another header, gives no result, since nothing
        // tells which one is meant.
        if (found) return std::nullopt;
        found = piece.substr(equals + 1);
      }
      if (semicolon == std::string_view::npos) break;
      rest.remove_prefix(semicolon + 1);
    }
  }
  if (!found || !is_session_key(*found)) return std::nullopt;
  // Hands back the store's key rather than the token. The hash covers the exact text, so a token
  // whose letters change case passes the form check but finds no session.
  return core::crypto::sha256_hex(*found);
}

std::string session_mac(std::string_view key, std::string_view data) {
  const auto bytes = [](std::string_view s) {
    return network::noise::ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  // Adding the character '\0' appends a real zero byte, where adding the literal "\0" would append
  // nothing. It marks the end of the tag, and changing either alters the tokens, so cookies
  // already handed out stop matching new ones.
  const std::string prefix = std::string(local_session_tag) + '\0';
  return core::crypto::to_hex(network::noise::hmac_sha256(bytes(key), bytes(prefix), bytes(data)));
}

core::Result<LocalSession> authenticate_session(server::BridgeShared& bridge, const Headers& headers,
                                                std::uint64_t now) {
  auto key = read_cookie(headers, local_namespace(bridge));
  if (!key) return fail(messages::sign_in_locally);
  // Held to the end together with the sessions lock below, so the ticket check and the revocation
  // check see the same state.
  CORE_TRY(auto state, server::lock_state(bridge.state));
  if (!local_bridge_on(bridge, *state, now)) return fail(messages::local_bridge_off);
  CORE_TRY(auto slot, server::lock_state(bridge.sessions));
  if (slot->failure) return fail(*slot->failure);
  const auto it = slot->store.sessions.find(*key);
  if (it == slot->store.sessions.end()) return fail(messages::local_session_missing);
  // Copied because the returned session outlives the lock on the store.
  auto ticket = it->second;
  // Verified on each request, not just at opening, so a ticket that no longer passes ends the
  // session even while its entry is still stored.
  CORE_CHECK(server::verify_local_access(ticket, state->identity, now));
  auto claims = server::parse_local_claims(ticket.payload);
  if (server::is_revoked(*state, claims->id, claims->issuer)) return fail(messages::local_access_revoked);
  return LocalSession{std::move(*key), std::move(claims).value(), std::move(ticket)};
}

core::Result<std::string> open_session(server::BridgeShared& bridge, const server::LocalAccess& ticket,
                                       std::uint64_t now, const core::files::FileSteps& steps) {
  // Stays locked through store_session, which reads the identity key and service from this state.
  CORE_TRY(auto state, server::lock_state(bridge.state));
  if (!local_bridge_on(bridge, *state, now)) return fail(messages::local_bridge_off);
  CORE_CHECK(server::verify_local_access(ticket, state->identity, now));
  const auto claims = server::parse_local_claims(ticket.payload);
  if (server::is_revoked(*state, claims->id, claims->issuer)) return fail(messages::local_access_revoked);
  CORE_TRY(auto slot, server::lock_state(bridge.sessions));
  return store_session(*slot, *state, ticket, *claims, now, steps, bridge.path);
}

core::Result<std::string> end_session(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now,
                                      const core::files::FileSteps& steps) {
  // Must come before the sessions lock: local_namespace takes the state lock, and the reverse
  // order could deadlock with open_session.
  const auto name = local_namespace(bridge);
  // A browser deletes a cookie only when name and path match the ones it was set with, so this
  // text must keep step with cookie_attributes.
  const auto cleared = name + "=; Path=/local; HttpOnly; SameSite=Strict; Max-Age=0";
  const auto key = read_cookie(headers, name);
  // Without a usable cookie the logout still succeeds and clears the browser's cookie, leaving the
  // store untouched.
  if (!key) return cleared;
  CORE_TRY(auto slot, server::lock_state(bridge.sessions));
  if (slot->failure) return fail(*slot->failure);
  auto copy = slot->store;
  // A key that names no session still prunes and rewrites the store.
  if (auto ended = copy.sessions.extract(*key)) {
    const auto& ticket = ended.mapped();
    const auto claims = server::parse_local_claims(ticket.payload);
    if (!claims) return fail(messages::local_session_invalid);
    // The entry is kept until the ticket's own end, after which prune_sessions drops it. One
    // session becomes one used entry, so the total never grows here and needs no limit check.
    copy.used[used_key(*claims)] = Used{claims->expires, core::crypto::sha256_hex(ticket.payload)};
  }
  prune_sessions(copy, now);
  // If the write fails the session stays open in memory and the caller gets the error instead of
  // the clearing cookie.
  CORE_CHECK(save_sessions(copy, bridge.path, steps));
  slot->store = std::move(copy);
  return cleared;
}

}  // namespace browser_bridge::local_http
