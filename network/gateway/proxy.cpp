#include "network/gateway/proxy.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "network/gateway/sockets.hpp"
#include "network/gateway/status.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/wire/frame_io.hpp"

namespace network::gateway {
namespace {

using Verdict = HeadReading::Verdict;

// A client has this long from the accept for its whole head, and each write
// of a reply as long. One time for the whole head, not one for each read:
// a client trickling its head a byte at a time would otherwise hold one of
// the few connections the proxy serves for hours.
constexpr auto head_time = std::chrono::milliseconds(5000);

// Reads the head, and not a byte past it: what follows belongs to the
// tunnel. Each pass peeks at what waited and takes it up to the head's end,
// so a head costs two reads, not one per byte. None when the client ends,
// fails or has not sent it whole by `deadline`.
std::optional<std::string> receive_head(int fd, wire::Clock::time_point deadline) {
  std::string head;
  char buffer[head_limit];
  while (head.size() < head_limit && !head.ends_with("\r\n\r\n")) {
    // Once readable, neither read below can wait: the second takes no more than the first saw.
    if (!wire::wait_readable(fd, deadline)) return std::nullopt;
    const auto seen = ::recv(fd, buffer, head_limit - head.size(), MSG_PEEK);
    if (seen < 0 && errno == EINTR) continue;
    if (seen <= 0) return std::nullopt;
    // The end may straddle what was taken and what waits.
    const std::size_t kept = std::min<std::size_t>(head.size(), 3);
    const std::string joined = head.substr(head.size() - kept) + std::string(buffer, static_cast<std::size_t>(seen));
    const auto end = joined.find("\r\n\r\n");
    const std::size_t take = end == std::string::npos ? static_cast<std::size_t>(seen) : end + 4 - kept;
    const auto got = ::recv(fd, buffer, take, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return head;
}

void serve_connect(GatewayState& state, int fd, const HeadReading& reading) {
  if (state.closing || state.sleeping) {
    (void)send_all(fd, reply_403);
    return;
  }
  const CountGuard transferring(state.transferring);
  TunnelReport report;
  const auto tunnel = open_tunnel(reading.direct_only, state, fd, tunnel_limits(reading.mirl), reading.mirl, report);
  if (tunnel) return;
  if (report.bridge_tried) clear_route(state);
  // After the 200 the client's TLS has begun: a reply would only damage it.
  if (!report.answered) (void)send_all(fd, reply_503);
}

}  // namespace

std::string status_reply(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

void serve_proxy_connection(std::shared_ptr<GatewayState> state, Socket socket) {
  const CountGuard live(state->live_connections, std::adopt_lock);
  const auto deadline = wire::Clock::now() + head_time;
  // Blocking already: an accepted socket takes none of its listener's flags.
  (void)wire::set_socket_timeouts(socket.get(), head_time);
  const auto head = receive_head(socket.get(), deadline);
  if (!head) return;
  const HeadReading reading = read_head(*head, state->password);
  switch (reading.verdict) {
    case Verdict::silent: return;
    case Verdict::unauthorized: (void)send_all(socket.get(), reply_407); return;
    case Verdict::forbidden: (void)send_all(socket.get(), reply_403); return;
    case Verdict::status: {
      auto status = status_snapshot(*state);
      status["on_request"] = on_request();
      (void)send_all(socket.get(), status_reply(status.dump()));
      return;
    }
    case Verdict::connect: serve_connect(*state, socket.get(), reading); return;
  }
}

}  // namespace network::gateway
