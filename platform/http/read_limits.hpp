#pragma once
// How much of a request a server takes, and how long it waits for it.

#include <chrono>
#include <cstddef>

namespace platform::http {

struct ReadLimits {
  std::size_t header_bytes = 16 * 1024;
  std::size_t body_bytes = 1024 * 1024;
  // From the start of waiting for a request (also the idle time of a
  // kept-alive connection) to the end of its headers; then to the body's
  // last byte.
  std::chrono::steady_clock::duration header_time = std::chrono::seconds(5);
  std::chrono::steady_clock::duration body_time = std::chrono::seconds(30);
};

}  // namespace platform::http
