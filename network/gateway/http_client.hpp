#pragma once
// Points an HTTPS client at the local gateway proxy. Every component that
// talks to the web service builds its client through here and then adds its
// own settings (time-outs, headers, limits).
//
// In the process that runs the gateway the proxy is always applied. In
// another process, the setlist app's gateway-client.json is read and its
// proxy (loopback only) is probed with the status request (300 ms to
// connect, 500 ms per read and write); without a working proxy the builder
// comes back unchanged and requests go out directly. The flags become
// CONNECT-only headers: "x-divadi-direct-only: 1" (never through a band
// bridge), then "x-divadi-mirl: 1" (assistant traffic).

#include "network/https/client.hpp"

namespace network::gateway {

[[nodiscard]] https::ClientSettings http_client(https::ClientSettings builder, bool mirl, bool direct_only);

}  // namespace network::gateway
