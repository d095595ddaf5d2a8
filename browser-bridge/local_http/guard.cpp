/*
 * Decides whether a request to the local API is answered, from the bridge's state and the
 * request's headers. guard_request locks the state and checks in a fixed order: bridge on, port
 * known, one printable Host, Host accepted, Origin fitting that Host; the first check that does
 * not hold picks the message. The Origin is compared with the request's own Host, so that check
 * means something only after the Host was accepted.
 */
#include "browser-bridge/local_http/guard.hpp"

#include <algorithm>

#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"

namespace browser_bridge::local_http {
namespace {

using core::fail;
namespace http = boost::beast::http;

// The Host names this bridge, or one of this computer's local addresses,
// at the local port. The cheap comparison comes before the interface list.
bool host_allowed(const server::BridgeShared& bridge, const server::Config& config, std::string_view host,
                  std::uint32_t port) {
  const auto suffix = ":" + std::to_string(port);
  if (bridge.test_bind_address) return host == "127.0.0.1" + suffix;
  if (!host.ends_with(suffix)) return false;
  const auto name = host.substr(0, host.size() - suffix.size());
  if (name == server::bridge_host_name(config.identity.id, config.identity.service)) return true;
  const auto address = core::text::parse_ipv4_text(name);
  if (!address || !is_local_host_address(*address)) return false;
  // Being in a local range is not enough: the address must be on one of this computer's interfaces
  // now. A list that cannot be read refuses the Host.
  const auto listed = bridge.interface_addresses();
  return listed && std::find(listed->begin(), listed->end(), *address) != listed->end();
}

bool origin_allowed(const Headers& headers, std::string_view host, bool required) {
  const auto [first, last] = headers.equal_range(http::field::origin);
  const auto count = std::distance(first, last);
  // A missing Origin passes only where the caller does not require one; two Origin headers are
  // refused even when they are equal.
  if (count == 0) return !required;
  return count == 1 && visible_header_text(first->value()) && first->value() == "http://" + std::string(host);
}

}  // namespace

bool visible_header_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

bool local_bridge_on(const server::BridgeShared& bridge, const server::Config& config, std::uint64_t now) {
  // The division drops the remainder, so a bundle with expires_at 5,999 has already ended at `now`
  // 5, since 5 > 5 is false.
  return bridge.web_ui_present && config.enabled && !bridge.sleeping && !bridge.closed && config.identity.bundle &&
         config.identity.bundle->expires_at / 1000 > now;
}

core::Result<void> guard_request(server::BridgeShared& bridge, const Headers& headers, bool origin_required,
                                 std::uint64_t now) {
  CORE_TRY(auto state, server::lock_state(bridge.state));
  if (!local_bridge_on(bridge, *state, now)) return fail(messages::local_bridge_off);
  const std::uint32_t port = bridge.local_port;
  const auto [first, last] = headers.equal_range(http::field::host);
  // Port 0 means that no listener has published its port. A repeated Host is refused too, so the
  // checks below judge the only value there is.
  if (port == 0 || std::distance(first, last) != 1) return fail(messages::local_address_missing);
  const std::string_view host = first->value();
  if (!visible_header_text(host)) return fail(messages::local_address_invalid);
  if (!host_allowed(bridge, *state, host, port)) return fail(messages::local_address_refused);
  if (!origin_allowed(headers, host, origin_required)) return fail(messages::open_local_page);
  return core::ok();
}

void add_security_headers(Headers& response) {
  response.set(http::field::cache_control, "no-store");
  response.set("x-content-type-options", "nosniff");
  response.set("referrer-policy", "no-referrer");
  response.set("x-frame-options", "DENY");
}

core::Result<SessionClaims> session_claims(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now) {
  CORE_TRY(auto session, authenticate_session(bridge, headers, now));
  return SessionClaims{std::move(session.key), std::move(session.claims)};
}

}  // namespace browser_bridge::local_http
