#pragma once
// The local web sessions of browsers on this computer: a browser signs in
// once with a local access ticket and then carries a session cookie. The
// cookie holds the session token, an HMAC of the ticket keyed with the
// bridge's key text; the store keeps only its SHA-256 (the session key), so
// neither a token nor a ticket text ever reaches a file name, log or reply
// other than the cookie itself.
//
// Locks: the state lock first, then the session store's; both released in
// reverse order on every path. `now` is the wall clock in Unix seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/files/atomic_write.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

using Headers = boost::beast::http::fields;

struct LocalSession {
  std::string key;  // the session key
  server::LocalClaims claims;
  server::LocalAccess ticket;
};

// The cookie name of the bridge's service; "divadi_local_v1" while the state
// lock is poisoned.
[[nodiscard]] std::string local_namespace(server::BridgeShared& bridge);

// The session key of the one well-formed cookie `name` in the request's
// Cookie headers; none when there is none, it is given twice or any Cookie
// header holds a byte outside tab and visible ASCII.
[[nodiscard]] std::optional<std::string> read_cookie(const Headers& headers, std::string_view name);

// Lower-case hex HMAC-SHA-256 keyed with `key` over the local-session tag, a
// NUL byte and `data`.
[[nodiscard]] std::string session_mac(std::string_view key, std::string_view data);

// The signed-in session of a request, its ticket checked afresh.
[[nodiscard]] core::Result<LocalSession> authenticate_session(server::BridgeShared& bridge, const Headers& headers,
                                                              std::uint64_t now);

// Opens (or finds) the session of `ticket`, which the request guard let
// through; answers the set-cookie value.
[[nodiscard]] core::Result<std::string> open_session(
    server::BridgeShared& bridge, const server::LocalAccess& ticket, std::uint64_t now,
    const core::files::FileSteps& steps = core::files::system_file_steps());

// Ends the request's session and marks its ticket used; answers the
// set-cookie value that clears the cookie.
[[nodiscard]] core::Result<std::string> end_session(
    server::BridgeShared& bridge, const Headers& headers, std::uint64_t now,
    const core::files::FileSteps& steps = core::files::system_file_steps());

}  // namespace browser_bridge::local_http
