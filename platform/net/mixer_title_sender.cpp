/*
 * Sends one title datagram over loopback UDP per call and gives back an error text, or no value
 * when the system took the whole datagram.
 */
#include "platform/net/mixer_title_sender.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/files/atomic_write.hpp"
#include "platform/messages.hpp"

namespace platform {
namespace {

// Port and address are stored in network byte order. Port 0 lets bind pick a free one.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Not copyable, so the descriptor is closed once, on whichever path `send` returns.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> MixerTitleSender::send(std::string_view datagram) {
  Socket socket;
  if (socket.get() < 0) return core::files::os_error_text(errno);
  const sockaddr_in local = loopback(0);
  // The error text is built before the socket's destructor runs, so its close cannot overwrite
  // bind's errno.
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    return core::files::os_error_text(errno);
  const sockaddr_in mixer = loopback(port_);
  const ssize_t sent = ::sendto(socket.get(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&mixer), sizeof mixer);
  if (sent < 0 || static_cast<std::size_t>(sent) != datagram.size()) return std::string(messages::mixer_link_failed);
  return std::nullopt;
}

}  // namespace platform
