/*
 * Keeps a duplicate of each connection's socket under one lock, so a stop can reach them all.
 */
#include "platform/net/open_sockets.hpp"

#include <fcntl.h>
#include <sys/socket.h>

namespace platform {

std::uint64_t OpenSockets::watch(int fd) {
  Socket second(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!second.valid()) return 0;
  const std::lock_guard lock(mutex_);
  // Shutdown acts on the socket behind both descriptors, so the connection's own reads end too.
  if (shut_) ::shutdown(second.get(), SHUT_RD);
  const auto id = next_++;
  sockets_.emplace(id, std::move(second));
  return id;
}

void OpenSockets::forget(std::uint64_t id) {
  const std::lock_guard lock(mutex_);
  sockets_.erase(id);
}

void OpenSockets::shut_all() {
  const std::lock_guard lock(mutex_);
  shut_ = true;
  for (const auto& [id, socket] : sockets_) ::shutdown(socket.get(), SHUT_RD);
}

}  // namespace platform
