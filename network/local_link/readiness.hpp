#pragma once
// The asking side's readiness probe of a same-computer link: a connection
// of its own that carries the ping as "companion-readiness". Blocks its
// thread for at most 200 ms to connect and 2 s per socket wait.

#include <string_view>

#include "network/local_link/link_file.hpp"

namespace network::local_link {

// True when the server at `endpoint` answers the ping with a `value` whose
// `ready` is true; every other outcome (no connection, another key, an
// error reply) is false.
[[nodiscard]] bool answers_ping(const Endpoint& endpoint, std::string_view label);

}  // namespace network::local_link
