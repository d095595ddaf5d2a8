#include "network/gateway/pump.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "network/gateway/messages.hpp"
#include "network/wire/tunnel.hpp"

namespace network::gateway {
namespace {

using std::chrono::milliseconds;

// With 16 connection threads at most, 4 MiB held in all. A read takes what
// waits up to this: with 8 KiB a 1 MiB body took 128 reads and writes.
constexpr std::size_t relay_bytes = 131'072;

// The two relay buffers of the calling thread, kept for its next tunnel
// (the proxy's connection threads are kept too). Freed after each tunnel,
// they went back to the system and every tunnel paid for them again: a
// heap grown, a page fault per page touched, and a release that interrupts
// every processor running one of the program's threads.
char* relay_buffer(std::size_t which) {
  thread_local std::unique_ptr<char[]> kept[2];
  if (!kept[which]) kept[which] = std::make_unique_for_overwrite<char[]>(relay_bytes);
  return kept[which].get();
}

bool would_wait() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// One direction of the pump: what was read from `from` and waits for `to`.
class Direction {
 public:
  Direction(int from, int to, char* buffer) : from_(from), to_(to), buffer_(buffer) {}
  // Poll `from` for reading / `to` for writing.
  [[nodiscard]] bool reading() const { return open_ && held_ == 0 && !failed_; }
  [[nodiscard]] bool writing() const { return held_ > 0 && !failed_; }
  [[nodiscard]] bool ended() const { return failed_ || (!open_ && held_ == 0); }
  [[nodiscard]] std::uint64_t count() const { return failed_ ? 0 : carried_; }

  // Moves what it can without waiting; true when a byte reached `to`.
  bool step(bool readable, bool writable) {
    bool moved = writing() && writable && send_held();
    if (!reading() || !readable) return moved;
    const auto got = ::recv(from_, buffer_, relay_bytes, MSG_DONTWAIT);
    if (got == 0) {
      open_ = false;
    } else if (got < 0) {
      failed_ = !would_wait();
    } else {
      start_ = 0;
      held_ = static_cast<std::size_t>(got);
      // Most reads go on at once, without another poll.
      moved = send_held() || moved;
    }
    return moved;
  }

 private:
  bool send_held() {
    const auto sent = ::send(to_, buffer_ + start_, held_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      failed_ = !would_wait();
      return false;
    }
    start_ += static_cast<std::size_t>(sent);
    held_ -= static_cast<std::size_t>(sent);
    carried_ += static_cast<std::uint64_t>(sent);
    return sent > 0;
  }

  int from_;
  int to_;
  char* buffer_;  // relay_bytes
  std::size_t start_ = 0;
  std::size_t held_ = 0;
  bool open_ = true;
  bool failed_ = false;
  std::uint64_t carried_ = 0;
};

// A socket that neither direction waits on is left out, so that its hang-up
// cannot wake the poll while its bytes wait for the other side.
pollfd watch(int fd, bool read, bool write) {
  const auto events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
  return {events != 0 ? fd : -1, events, 0};
}
bool readable(const pollfd& p) { return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }
bool writable(const pollfd& p) { return (p.revents & (POLLOUT | POLLHUP | POLLERR)) != 0; }

int wait_ms(Monotonic::duration left) {
  return static_cast<int>(wire::tunnel_timeout_ms(std::chrono::duration_cast<std::chrono::nanoseconds>(left)));
}

}  // namespace

core::Result<PumpCounts> pump_plain(Socket client, Socket upstream, TunnelLimits limits) {
  const milliseconds idle(wire::tunnel_timeout_ms(limits.idle));
  const milliseconds cap(wire::tunnel_timeout_ms(limits.cap));
  if (idle.count() == 0 || cap.count() == 0) return core::fail(messages::tunnel_closed);
  for (const int fd : {client.get(), upstream.get()}) {
    // A relay sends what it got at once; waiting to fill a segment only adds delay.
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  Direction up(client.get(), upstream.get(), relay_buffer(0));
  Direction down(upstream.get(), client.get(), relay_buffer(1));
  const auto end = Monotonic::now() + cap;
  auto last_moved = Monotonic::now();
  while (!up.ended() && !down.ended()) {
    const auto now = Monotonic::now();
    const auto until = std::min(end, last_moved + idle);
    if (now >= until) break;
    pollfd watched[2] = {watch(client.get(), up.reading(), down.writing()),
                         watch(upstream.get(), down.reading(), up.writing())};
    const int ready = ::poll(watched, 2, wait_ms(until - now));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const bool moved_up = up.step(readable(watched[0]), writable(watched[1]));
    const bool moved_down = down.step(readable(watched[1]), writable(watched[0]));
    if (moved_up || moved_down) last_moved = Monotonic::now();
  }
  (void)::shutdown(client.get(), SHUT_RDWR);
  (void)::shutdown(upstream.get(), SHUT_RDWR);
  return PumpCounts{up.count(), down.count()};
}

}  // namespace network::gateway
