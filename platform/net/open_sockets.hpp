#pragma once
// The sockets of a server's open connections, watched so that its stop ends
// their blocking reads at once: `shut_all` shuts the reading side of every
// one down, which its connection's thread reads as the end of the
// connection (a reply under way is still written), and the server then
// joins those threads within its wait. Each entry is a second descriptor of
// its socket, so the connection keeps its own.
//
// Thread rule: any thread may use it.

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/net/socket.hpp"

namespace platform {

class OpenSockets {
 public:
  // Watches the socket `fd` until `forget` gets the answer; none when no
  // second descriptor can be had (the connection then runs unwatched).
  [[nodiscard]] std::uint64_t watch(int fd);
  void forget(std::uint64_t id);
  // Every watched socket shut down for reading, and every later one as it
  // is watched.
  void shut_all();

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, Socket> sockets_;
  std::uint64_t next_ = 1;
  bool shut_ = false;
};

}  // namespace platform
