#pragma once
// The local gateway proxy: the one door through which every online request
// of the program leaves the computer. Plain HTTP/1.1 on 127.0.0.1, one
// request per connection, Basic credentials ("duvizu" and the gateway
// password) required for both requests it knows:
// - "GET /divadi-status HTTP/1.1": the gateway status as JSON;
// - "CONNECT <web service host>:443 HTTP/1.1": a tunnel (tunnel.hpp).
// Everything else is refused with a fixed reply; the credentials and the
// password are never logged. The head, at most 4,096 bytes, must come whole
// within 5 s of the accept, and not a byte after it is taken: that is the
// tunnel's.

#include <memory>
#include <string>
#include <string_view>

#include "network/gateway/proxy_head.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

inline constexpr std::string_view reply_407 =
    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"DIVADI\"\r\n"
    "Content-Length: 0\r\nConnection: close\r\n\r\n";
inline constexpr std::string_view reply_403 =
    "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
inline constexpr std::string_view reply_503 =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
static_assert(reply_407.size() == 126 && reply_403.size() == 64 && reply_503.size() == 74);

// The status reply around a JSON body.
[[nodiscard]] std::string status_reply(std::string_view body);

// Serves one accepted connection to its end on the calling thread, closes
// it and takes one off `live_connections` (which the accepting loop added).
void serve_proxy_connection(std::shared_ptr<GatewayState> state, Socket socket);

}  // namespace network::gateway
