#pragma once
// The channel's sockets are the platform's self-closing handles.

#include "platform/net/socket.hpp"

namespace network::wire {
using platform::Socket;
}  // namespace network::wire
