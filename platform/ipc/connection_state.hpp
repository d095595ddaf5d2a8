#pragma once
// What every connection of the IPC stand-in shares (internal to ipc/).

#include <atomic>
#include <cstddef>
#include <string>

#include <boost/beast/core/error.hpp>

#include "platform/ipc/server.hpp"

namespace platform::ipc {

struct ConnectionState {
  Invoke invoke;
  std::string token;
  FrontEnd front_end;
  Limits limits;
  std::atomic<std::size_t> open_connections{0};
};

// The one place where a network error becomes a line on the error output;
// the expected ones (closed by the peer, cancelled, timed out) are dropped.
void report_network_error(const boost::beast::error_code& error, const char* during);

}  // namespace platform::ipc
