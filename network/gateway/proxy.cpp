#include "network/gateway/proxy.hpp"

#include <openssl/crypto.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>

#include "core/text/utf8.hpp"
#include "core/text/ascii.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/status.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/wire/frame_io.hpp"

namespace network::gateway {
namespace {

using Verdict = HeadReading::Verdict;

constexpr std::string_view status_line = "GET /divadi-status HTTP/1.1\r\n";

bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::text::ascii::equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Calls `each` with every line split at LF, trailing CRs removed.
template <class F>
void for_each_line(std::string_view head, F&& each) {
  while (!head.empty()) {
    const auto end = head.find('\n');
    std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line);
  }
}

bool authenticated(std::string_view head, std::string_view password) {
  const std::string expected = proxy_credential(password);
  constexpr std::string_view name = "proxy-authorization";
  bool found = false;
  for_each_line(head, [&](std::string_view line) {
    if (line.find(':') == name.size() && core::text::ascii::equal_ignoring_case(line.substr(0, name.size()), name) &&
        same_secret(trim(line.substr(name.size() + 1)), expected))
      found = true;
  });
  return found;
}

bool acceptable_connect(std::string_view head) {
  constexpr std::string_view end = "\r\n\r\n";
  if (!head.ends_with(end)) return false;
  const std::string request_line = "CONNECT " + service_target() + " HTTP/1.1";
  bool first = true;
  bool fine = true;
  while (!head.empty() && fine) {
    const auto stop = head.find("\r\n");
    const std::string_view piece = head.substr(0, stop);
    head = stop == std::string_view::npos ? std::string_view() : head.substr(stop + 2);
    if (first) {
      fine = piece == request_line;
      first = false;
    } else if (piece.empty()) {
      continue;
    } else if (piece.front() == ' ' || piece.front() == '\t' || starts_ignoring_case(piece, "transfer-encoding:")) {
      fine = false;
    } else if (starts_ignoring_case(piece, "content-length:")) {
      fine = trim(piece.substr(15)) == "0";
    }
  }
  return fine;
}

// Reads the head byte by byte; none when the client ends, fails or stalls.
std::optional<std::string> receive_head(int fd) {
  std::string head;
  while (head.size() < head_limit && !(head.size() >= 4 && head.ends_with("\r\n\r\n"))) {
    char byte = 0;
    const auto got = ::recv(fd, &byte, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) return std::nullopt;
    head.push_back(byte);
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

HeadReading read_head(std::string_view head, std::string_view password) {
  if (!core::text::utf8::is_valid(head)) return {};
  if (!authenticated(head, password)) return {Verdict::unauthorized};
  if (head.starts_with(status_line)) return {Verdict::status};
  if (!acceptable_connect(head)) return {Verdict::forbidden};
  HeadReading reading{Verdict::connect};
  for_each_line(head, [&](std::string_view line) {
    reading.mirl = reading.mirl || core::text::ascii::equal_ignoring_case(line, "x-divadi-mirl: 1");
    reading.direct_only =
        reading.direct_only || core::text::ascii::equal_ignoring_case(line, "x-divadi-direct-only: 1");
  });
  return reading;
}

std::string status_reply(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

void serve_proxy_connection(std::shared_ptr<GatewayState> state, Socket socket) {
  const CountGuard live(state->live_connections, std::adopt_lock);
  if (!set_blocking(socket.get(), true)) return;
  (void)wire::set_socket_timeouts(socket.get(), std::chrono::milliseconds(5000));
  const auto head = receive_head(socket.get());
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
