#pragma once
// Loopback UDP ports that tests hand to another program or to code under
// test. A port found free can be taken by another test before the one it
// was given binds it; so the port counts only once the process it was given
// to holds a socket bound to it, and until then it is tried again with new
// ports. That the port is merely taken proves nothing: the other test
// taking it would pass such a check.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tests/child_process.hpp"
#include "platform/tests/waiting.hpp"

namespace platform::test {

// `count` distinct loopback UDP ports that were free a moment ago: the
// system picked each while the others were still bound.
inline std::vector<std::uint16_t> free_udp_ports(std::size_t count) {
  std::vector<int> held;
  std::vector<std::uint16_t> ports;
  for (std::size_t i = 0; i < count; ++i) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    (void)::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    held.push_back(fd);
    ports.push_back(ntohs(address.sin_port));
  }
  for (const int fd : held) ::close(fd);
  return ports;
}

inline std::uint16_t free_udp_port() { return free_udp_ports(1).front(); }

// The sockets bound to UDP `port`, as /proc/<pid>/fd links name them.
inline std::set<std::string> udp_port_sockets(std::uint16_t port) {
  std::set<std::string> links;
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream rows(table);
    std::string row;
    std::getline(rows, row);  // the column names
    while (std::getline(rows, row)) {
      std::istringstream fields(row);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      const auto colon = local.rfind(':');
      if (colon != std::string::npos && std::stoul(local.substr(colon + 1), nullptr, 16) == port)
        links.insert("socket:[" + inode + "]");
    }
  }
  return links;
}

// True when process `pid` (this one, say) holds a socket bound to UDP `port`.
inline bool holds_udp_port(pid_t pid, std::uint16_t port) {
  const auto sockets = udp_port_sockets(port);
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const auto link = std::filesystem::read_symlink(fd.path(), error);
    if (!error && sockets.contains(link.string())) return true;
  }
  return false;
}

// What `start` makes of `count` fresh free ports, tried again with new ones
// while it makes nothing: `start` waits until what it started holds its
// ports or can no longer bind them, and makes nothing in the second case.
template <class Start>
auto on_free_udp_ports(std::size_t count, const Start& start, int attempts = 10)
    -> decltype(start(std::vector<std::uint16_t>{})) {
  for (int i = 0; i < attempts; ++i)
    if (auto started = start(free_udp_ports(count))) return started;
  return {};
}

// A program given a UDP port on its command line, and that port.
struct ProgramOnPort {
  std::unique_ptr<testing::ChildProcess> program;
  std::uint16_t port = 0;
};

// The program `command(port)` once it holds `port`; one that ends first
// (it could not bind the port) is started again on another. None when it
// never holds one.
inline std::optional<ProgramOnPort> program_on_free_udp_port(
    const std::function<std::vector<std::string>(std::uint16_t port)>& command) {
  return on_free_udp_ports(1, [&](const std::vector<std::uint16_t>& ports) -> std::optional<ProgramOnPort> {
    auto program = std::make_unique<testing::ChildProcess>(command(ports[0]));
    if (!program->started()) return std::nullopt;
    const auto held = [&] { return holds_udp_port(program->pid(), ports[0]); };
    if (!eventually([&] { return program->ended() || held(); }, std::chrono::seconds(30)) || !held())
      return std::nullopt;
    return ProgramOnPort{std::move(program), ports[0]};
  });
}

}  // namespace platform::test
