#pragma once
// Runs a server's I/O context until it is stopped. A handler that throws
// ends only its own connection: the failure goes to the error output after
// `prefix` and the others go on.

#include <cstdio>
#include <exception>

#include <boost/asio/io_context.hpp>

namespace platform::http {

inline void run_until_stopped(boost::asio::io_context& io, const char* prefix) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s%s\n", prefix, e.what());
    }
  }
}

}  // namespace platform::http
