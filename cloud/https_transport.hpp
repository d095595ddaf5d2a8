#pragma once
// The online link's two clients on the program's HTTPS client, through the
// local gateway proxy: 8 s to connect, 18 s for a whole request, no
// redirects, the link's User-Agent as a default header. The direct-only
// client marks every request so that the gateway never sends it through a
// band bridge. Onboarding's document read goes direct.

#include <cstddef>
#include <memory>

#include "cloud/transport.hpp"
#include "network/https/client.hpp"

namespace cloud {

// Null when the client cannot be built.
[[nodiscard]] std::shared_ptr<Transport> https_transport(bool direct_only);
// The same with other time-outs, for calls with limits of their own.
[[nodiscard]] std::shared_ptr<Transport> timed_https_transport(bool direct_only, network::https::Timeouts timeouts);

// A client for one direct read by onboarding: 20 s for connecting, for the
// reply's head and between pieces of its body; no default headers.
[[nodiscard]] std::shared_ptr<Transport> document_transport(std::size_t limit);

}  // namespace cloud
